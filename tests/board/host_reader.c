/* The picture meant: every pixel of the bare bytes (FILE.bin) read by the
   same drawing rule as on the board, printed the same way. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static uint8_t bytes[1 << 16];

int main(int argc, char** argv) {
    FILE* in = argc == 2 ? fopen(argv[1], "rb") : NULL;
    if (!in) return 2;
    const size_t count = fread(bytes, 1, sizeof bytes, in);
    fclose(in);
    (void)count;
#if defined(LAYOUT_RGB565)
#define VALUE(i) ((unsigned)bytes[2 * (i)] | (unsigned)bytes[2 * (i) + 1] << 8)
#else
#define VALUE(i) bytes[i]
#endif
#define EMIT(v) printf("%x,", (unsigned)(v))
#include "pixels.inc"
    putchar('\n');
    return 0;
}
