/* A stand-in for the LVGL v9 header in the compile test: the image
   descriptor's types and the constants a generated header uses, laid out as
   LVGL 9.0 to 9.5 document them. LVGL_VERSION_MINOR (5 unless given) picks
   the descriptor's fields: 9.1 added one reserved pointer, 9.3 another.
   LV_BIG_ENDIAN_SYSTEM=1 lays the header's bit fields out the other way, as
   LVGL does on a big-endian target. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#define LVGL_VERSION_MAJOR 9
#ifndef LVGL_VERSION_MINOR
#define LVGL_VERSION_MINOR 5
#endif
#ifndef LV_BIG_ENDIAN_SYSTEM
#define LV_BIG_ENDIAN_SYSTEM 0
#endif

#define LV_IMAGE_HEADER_MAGIC (0x19)
/* lv_conf.h's switches a compressed image needs (both 1 unless given). */
#ifndef LV_USE_RLE
#define LV_USE_RLE 1
#endif
#ifndef LV_BIN_DECODER_RAM_LOAD
#define LV_BIN_DECODER_RAM_LOAD 1
#endif

typedef enum {
    LV_IMAGE_FLAGS_COMPRESSED = 0x0008,
} lv_image_flags_t;

typedef enum {
    LV_COLOR_FORMAT_L8 = 0x06,
    LV_COLOR_FORMAT_I1 = 0x07,
    LV_COLOR_FORMAT_I2 = 0x08,
    LV_COLOR_FORMAT_I4 = 0x09,
    LV_COLOR_FORMAT_I8 = 0x0A,
    LV_COLOR_FORMAT_A8 = 0x0E,
    LV_COLOR_FORMAT_ARGB8888 = 0x10,
    LV_COLOR_FORMAT_RGB565 = 0x12,
    LV_COLOR_FORMAT_RGB565A8 = 0x14,
#if LVGL_VERSION_MINOR >= 3
    LV_COLOR_FORMAT_RGB565_SWAPPED = 0x1B,
#endif
} lv_color_format_t;

typedef struct {
#if LV_BIG_ENDIAN_SYSTEM
    uint32_t reserved_2 : 16;
    uint32_t stride : 16;
    uint32_t h : 16;
    uint32_t w : 16;
    uint32_t flags : 16;
    uint32_t cf : 8;
    uint32_t magic : 8;
#else
    uint32_t magic : 8;
    uint32_t cf : 8;
    uint32_t flags : 16;
    uint32_t w : 16;
    uint32_t h : 16;
    uint32_t stride : 16;
    uint32_t reserved_2 : 16;
#endif
} lv_image_header_t;

typedef struct {
    lv_image_header_t header;
    uint32_t data_size;
    const uint8_t* data;
#if LVGL_VERSION_MINOR >= 1
    const void* reserved;
#endif
#if LVGL_VERSION_MINOR >= 3
    const void* reserved_2;
#endif
} lv_image_dsc_t;
