// The PDF drawer, a library of its own that the reader loads the first time
// a deck holds a PDF picture: the PDF library and the forty libraries it
// brings are not loaded (nor their memory taken) by a publish that draws none.
#pragma once

#include <cstddef>

extern "C" {

// The first page of the PDF in data drawn at dpi over a clear background,
// handed to draw as premultiplied ARGB32 rows in the machine's order (stride
// bytes apart); false, without calling draw, for bytes that are no PDF, a
// locked one, one without pages or a page above most pixels.
using PlxDrawPdfPage = bool (*)(const char* data, std::size_t size, double dpi, long long most,
                                void (*draw)(void* to, int width, int height, int stride,
                                             const unsigned char* argb),
                                void* to);
bool plx_draw_pdf_page(const char* data, std::size_t size, double dpi, long long most,
                       void (*draw)(void* to, int width, int height, int stride,
                                    const unsigned char* argb),
                       void* to);

}  // extern "C"
