#!/usr/bin/env bash
# Writes the seed corpora of the scene-chunk, vertex-list, mesh, animation chunk, frame-table,
# Unicode-map, scene-file, scene-cache, camera-file, world-mesh, map-build-cache, world-dummy and grass-map
# fuzz targets with their own writers (FUZZ_WRITE_SEEDS names the folder). Run after
# scripts/build.sh asan.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$HERE/../../../build-asan/fuzz/Engine3d/Engine"
for t in fuzz_scene_chunk fuzz_vertex_list_chunk fuzz_device_mesh_chunk fuzz_anim_chunk fuzz_mst_reader \
    fuzz_uct_reader fuzz_m3d_binary fuzz_m3d_text fuzz_m3d_cache fuzz_camera_file fuzz_world_mesh_file \
    fuzz_build_map_cache fuzz_dummy_file fuzz_grass_file; do
    mkdir -p "$HERE/corpus/$t"
    FUZZ_WRITE_SEEDS="$HERE/corpus/$t" "$BUILD/$t"
done
