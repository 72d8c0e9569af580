// stb_rect_pack's code, built once for the packing benchmark's comparison.
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
