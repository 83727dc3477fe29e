/*
 * Turns script text into action bytes and wraps them in a DoAction tag, where the compiled block
 * travels as one RawActionRecord and the tag supplies the end byte.
 */
#include "swfwriter/model/actions.h"

#include <string>

#include "swfwriter/ascompiler/ascompiler.h"

namespace rendivex {

void ActionRecord::Write(ByteStream& out) const {
  PutU8(out, code_);
  // Codes below 0x80 have no length field, so data held by such a record is not written.
  if (code_ >= 0x80) {
    PutU16(out, static_cast<uint32_t>(data_.size()));
    PutBytes(out, data_);
  }
}

void DoAction::Write(ByteStream& out) {
  ByteStream body;
  for (const auto& a : actions_) a->Write(body);
  PutU8(body, 0x00);
  WriteTag(out, kTagDoAction, body);
}

bool CompileActionScript(int version, std::string_view text, ByteStream& out) {
  // The compiler fills a local buffer, so out stays untouched when it fails.
  std::vector<uint8_t> code;
  ascompiler::Diagnostic diag;
  if (!ascompiler::CompileActionScript(version, text, code, &diag)) {
    TraceWriter("Script does not compile",
                std::to_string(diag.line) + ":" + std::to_string(diag.column) + ": " +
                    diag.message + " in: " + std::string(text.substr(0, 200)));
    return false;
  }
  PutBytes(out, code);
  return true;
}

bool WriteScriptDoAction(ByteStream& out, std::string_view text) {
  ByteStream code;
  const bool ok = CompileActionScript(5, text, code);
  DoAction tag;
  tag.AddAction(std::make_unique<RawActionRecord>(std::move(code)));
  tag.Write(out);
  return ok;
}

}  // namespace rendivex
