/*
 * Decodes JPEG bytes to RGBA, either into one whole image or row by row through a callback. Both
 * entry points check the first bytes and hand DecodeInto a RowTarget that says where the rows go.
 * libjpeg reports errors through a handler that must not return, so the handler jumps back into
 * DecodeInto, which releases the decoder and returns false.
 */
#include "platform/ppt/pptx/jpeg_decode.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace pptx {

namespace {

// mgr has to stay the first member: libjpeg keeps a pointer to it, and JpegErrorExit casts that
// pointer back to the whole struct to reach jump.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Drops warnings and trace messages, which libjpeg would otherwise handle itself; errors still
// arrive through JpegErrorExit.
void JpegSilence(j_common_ptr, int) {}

// Where the decoded rows go: the image's own rows (sized before the first
// row is read), or one row handed on as it comes.
struct RowTarget {
  // Either image is set, or row together with deliver; DecodeInto takes row for granted when image
  // is null.
  ppt::Image* image = nullptr;
  std::vector<std::uint8_t>* row = nullptr;
  const std::function<void(int, const std::uint8_t*)>* deliver = nullptr;
};

// Kept free of objects with destructors: libjpeg leaves it by longjmp.
bool DecodeInto(const unsigned char* data, std::size_t size, const RowTarget& into) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegErrorExit;
  err.mgr.emit_message = JpegSilence;
  // Must come before the first libjpeg call that can fail, so that the handler has a place to jump
  // to. Control comes back here with a nonzero value after an error.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  // The bytes are not copied, so they must stay in place until decoding ends.
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  // CMYK and the other colour spaces are turned away here, before any row is decoded.
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK ||
      (cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_GRAYSCALE &&
       cinfo.jpeg_color_space != JCS_RGB)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // A libjpeg-turbo format of four bytes a pixel, with alpha filled in as 255.
  cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  // The output size is known only after jpeg_start_decompress.
  const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 4;
  if (into.image) {
    into.image->width = static_cast<int>(cinfo.output_width);
    into.image->height = static_cast<int>(cinfo.output_height);
    into.image->rgba.resize(stride * cinfo.output_height);
  } else {
    into.row->resize(stride);
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    const JDIMENSION y = cinfo.output_scanline;
    JSAMPROW row = into.image ? &into.image->rgba[y * stride] : into.row->data();
    jpeg_read_scanlines(&cinfo, &row, 1);
    if (into.deliver) (*into.deliver)(static_cast<int>(y), row);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

std::optional<ppt::Image> DecodeJpeg(std::string_view bytes) {
  if (bytes.size() < 3 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
      static_cast<unsigned char>(bytes[1]) != 0xD8)
    return std::nullopt;
  ppt::Image image;
  // row and deliver stay null, so the rows land directly in the image.
  if (!DecodeInto(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), {&image}))
    return std::nullopt;
  return image;
}

bool DecodeJpegRows(std::string_view bytes,
                    const std::function<void(int y, const std::uint8_t* rgba)>& row) {
  if (bytes.size() < 3 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
      static_cast<unsigned char>(bytes[1]) != 0xD8)
    return false;
  // Resized to one row by DecodeInto and overwritten for each next row, so the callback must copy
  // what it wants to keep.
  std::vector<std::uint8_t> buffer;
  return DecodeInto(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    {nullptr, &buffer, &row});
}

}  // namespace pptx
