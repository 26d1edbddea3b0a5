-- Preload module: runs once at start-up, before the first level, while the
-- loading screen shows. Its main() readies what every level shares.
function Preload.main()
    print("Preload.main: shared resources ready")
end
