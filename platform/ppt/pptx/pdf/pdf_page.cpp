/*
 * Renders the first page of a PDF into a temporary image and passes its pixels to a callback, all
 * within one C function. Bytes that cannot be drawn and exceptions alike come back as false.
 */
#include "platform/ppt/pptx/pdf/pdf_page.h"

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <climits>
#include <memory>

extern "C" bool plx_draw_pdf_page(const char* data, std::size_t size, double dpi, long long most,
                                  void (*draw)(void* to, int width, int height, int stride,
                                               const unsigned char* argb),
                                  void* to) {
  try {
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(
        data, static_cast<int>(std::min<std::size_t>(size, INT_MAX))));
    if (!doc || doc->is_locked() || doc->pages() < 1) return false;
    std::unique_ptr<poppler::page> page(doc->create_page(0));
    if (!page) return false;
    const poppler::rectf box = page->page_rect();
    const double pw = box.width() * dpi / 72, ph = box.height() * dpi / 72;
    // Worked out before rendering, so that an over-large page takes no memory: 720 x 540 points at
    // 144 dpi make 1440 x 1080 pixels. The negated form also refuses NaN sizes.
    if (!(pw >= 1 && ph >= 1) || pw * ph > static_cast<double>(most)) return false;
    poppler::page_renderer renderer;
    renderer.set_render_hints(poppler::page_renderer::antialiasing |
                              poppler::page_renderer::text_antialiasing);
    renderer.set_paper_color(0x00000000);
    renderer.set_image_format(poppler::image::format_argb32);
    const poppler::image drawn = renderer.render_page(page.get(), dpi, dpi);
    if (!drawn.is_valid() || drawn.width() <= 0 || drawn.height() <= 0) return false;
    // The rows belong to `drawn` and are gone after the return, so the callback has to copy them.
    draw(to, drawn.width(), drawn.height(), drawn.bytes_per_row(),
         reinterpret_cast<const unsigned char*>(drawn.const_data()));
    return true;
  } catch (...) {
    return false;  // nothing crosses the library's edge
  }
}
