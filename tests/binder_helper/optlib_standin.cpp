// Stand-ins for three optional libraries, each with some of its entries: the other
// raster library without its fast print entry, a scanned-image library without its file
// types entry, and the 3D tools with only their first two commands.
#include <cstdint>

extern "C" {
#if defined(STANDIN_SNBD6W95)
int32_t IMG_decompress_bitmap(const char*) { return 7; }
int32_t IMG_delete_bitmap(int16_t handle) { return handle == 7 ? 0 : -3; }
#elif defined(STANDIN_TORVEX)
int32_t scan_open(const char*, int16_t, void*) { return 99; }
void scan_close(int32_t) {}
int32_t scan_info(int32_t, void*) { return 0; }
void DisplayImage() {}
#elif defined(STANDIN_KR_3D)
int32_t AddVertex() { return 11; }
int32_t DeleteVertex() { return 12; }
#endif
}
