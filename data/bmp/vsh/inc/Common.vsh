// Shared by every program: engine matrices arrive row-major, one row a register.
vec4 TransformRowMajor(vec4 p, vec4 m[4]) {
    return p.x * m[0] + p.y * m[1] + p.z * m[2] + p.w * m[3];
}
