// Reads a draft back with GMime, a MIME reader of its own, so that tests
// check what a mail program sees, not what the writer meant to write.
#pragma once

#include <fcntl.h>
#include <gmime/gmime.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/base/paths.h"

namespace plx::mail::testing {

namespace fs = std::filesystem;

// Filled by Read. A header or part the message lacks leaves its field at the default, so tests can
// tell absence by an empty string or 0.
struct ReadBack {
  std::string subject;
  std::string to;
  int to_count = 0;
  int from_count = 0;
  std::string unsent;
  std::int64_t date = 0;
  std::string body;
  int parts = 0;
  std::string attachment_name;
  std::string attachment_type;
  std::string attachment;
  std::string raw_headers;
};

// Returns the part's content with its transfer encoding undone: writing the data wrapper to a
// stream decodes base64 or quoted-printable.
inline std::string Content(GMimePart* part) {
  GMimeDataWrapper* wrapper = g_mime_part_get_content(part);
  GMimeStream* mem = g_mime_stream_mem_new();
  g_mime_data_wrapper_write_to_stream(wrapper, mem);
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem));
  // Built from pointer and length, so zero bytes survive. The array belongs to the memory stream,
  // so the copy has to be made before the stream is released.
  std::string out(reinterpret_cast<const char*>(bytes->data), bytes->len);
  g_object_unref(mem);
  return out;
}

inline ReadBack Read(const fs::path& eml) {
  // A function's static is initialised once, so GMime is set up on the first call only, however
  // many drafts a test reads.
  static const bool initialised = [] {
    g_mime_init();
    return true;
  }();
  (void)initialised;
  ReadBack r;
  std::string raw = *ReadFileBytes(eml);
  // Everything before the first empty line, taken from the raw bytes because the parser hands out
  // headers already unfolded and decoded.
  r.raw_headers = raw.substr(0, raw.find("\r\n\r\n"));

  GError* error = nullptr;
  GMimeStream* stream = g_mime_stream_fs_open(eml.c_str(), O_RDONLY, 0, &error);
  EXPECT_NE(stream, nullptr);
  if (!stream) return r;
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
  EXPECT_NE(message, nullptr);
  if (message) {
    if (const char* s = g_mime_message_get_subject(message)) r.subject = s;
    InternetAddressList* to = g_mime_message_get_to(message);
    r.to_count = internet_address_list_length(to);
    if (r.to_count) {
      // This string is the caller's to free, unlike the subject and header pointers, which belong
      // to the message.
      char* text = internet_address_list_to_string(to, nullptr, FALSE);
      r.to = text;
      g_free(text);
    }
    r.from_count = internet_address_list_length(g_mime_message_get_from(message));
    if (const char* u = g_mime_object_get_header(GMIME_OBJECT(message), "X-Unsent")) r.unsent = u;
    if (GDateTime* d = g_mime_message_get_date(message)) r.date = g_date_time_to_unix(d);
    GMimeObject* top = g_mime_message_get_mime_part(message);
    if (GMIME_IS_MULTIPART(top)) {
      GMimeMultipart* multi = GMIME_MULTIPART(top);
      r.parts = g_mime_multipart_get_count(multi);
      for (int i = 0; i < r.parts; ++i) {
        GMimeObject* part = g_mime_multipart_get_part(multi, i);
        if (!GMIME_IS_PART(part)) continue;
        // A file name is what tells the attachment from the body. With several parts of one sort,
        // the last one wins.
        const char* name = g_mime_part_get_filename(GMIME_PART(part));
        if (name) {
          r.attachment_name = name;
          GMimeContentType* type = g_mime_object_get_content_type(part);
          char* mime = g_mime_content_type_get_mime_type(type);
          r.attachment_type = mime;
          g_free(mime);
          r.attachment = Content(GMIME_PART(part));
        } else {
          r.body = Content(GMIME_PART(part));
        }
      }
    }
    // The address lists, header strings and parts used above are borrowed from the message, so it
    // is released only after they have been copied into r.
    g_object_unref(message);
  }
  g_object_unref(parser);
  g_object_unref(stream);
  return r;
}

}  // namespace plx::mail::testing
