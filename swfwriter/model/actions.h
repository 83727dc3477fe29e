#pragma once
// Action records, the DoAction tag and script compilation.
//
// Every script of a movie enters as ActionScript text:
//   ByteStream code;
//   CompileActionScript(5, text, code);   // UTF-8 text; appends nothing on an error
//   DoAction tag;
//   tag.AddAction(std::make_unique<RawActionRecord>(code));
//   tag.Write(out);                               // adds the closing 0x00
// WriteScriptDoAction does exactly this in one call.

#include <memory>
#include <string_view>
#include <vector>

#include "swfwriter/model/format.h"

namespace rendivex {

// One action: the code byte, and for codes from 0x80 on the 16-bit length
// and the data bytes.
class ActionRecord {
 public:
  explicit ActionRecord(uint8_t code, ByteStream data = {})
      : code_(code), data_(std::move(data)) {}
  virtual ~ActionRecord() = default;
  virtual void Write(ByteStream& out) const;
  uint8_t Code() const { return code_; }
  const ByteStream& Data() const { return data_; }

 protected:
  ActionRecord() = default;

 private:
  uint8_t code_ = 0;
  ByteStream data_;
};

// A ready-made block of action bytes (a compiled script without its closing
// end action), written unchanged. Any size: the bytes carry no length field of
// their own.
class RawActionRecord : public ActionRecord {
 public:
  explicit RawActionRecord(ByteStream bytes) : bytes_(std::move(bytes)) {}
  RawActionRecord(const uint8_t* data, size_t count) : bytes_(data, data + count) {}
  void Write(ByteStream& out) const override { PutBytes(out, bytes_); }
  const ByteStream& Bytes() const { return bytes_; }

 private:
  ByteStream bytes_;
};

// DoAction (code 12): its actions followed by the end-of-actions byte 0x00.
class DoAction : public SwfTag {
 public:
  void AddAction(std::unique_ptr<ActionRecord> action) { actions_.push_back(std::move(action)); }
  void Write(ByteStream& out) override;

 private:
  std::vector<std::unique_ptr<ActionRecord>> actions_;
};

// Compiles ActionScript text for SWF `version` (5; 4 for the Flash 4 subset)
// and appends the action bytes to out. The text is UTF-8 (a byte that is not
// valid UTF-8 is taken as a single-byte character); the compiler turns names
// and strings into the movie's single-byte text itself. On a compile error
// nothing is appended, the diagnostic is traced and the result is false.
bool CompileActionScript(int version, std::string_view text, ByteStream& out);

// Compiles the script at version 5 and writes one DoAction holding it; a script
// that does not compile gives a DoAction with no actions (01 03 00).
// Returns whether it compiled.
bool WriteScriptDoAction(ByteStream& out, std::string_view text);

}  // namespace rendivex
