/*
 * Turns a block of action bytes into readable text that tests can compare. Disassemble makes one
 * forward pass: it reads an action code and, for codes from 0x80 up, a 16-bit length, decodes the
 * body, writes a line and moves on to the end that the length gives. The constant pool met on the
 * way is kept for later pushes, so the order of actions matters. Listing runs Disassemble and
 * strips the offsets, for comparisons that should not depend on where an action sits.
 */
#pragma once
// Test helper: a small disassembler of SWF 5 action bytes, one action per line.
// Branch targets are written as absolute offsets ("If ->12"); pushed values as
// "str", 12 (integer), 1.5d (double), true, null, undefined, r0 and @"pooled".
// Malformed input gives a line starting with "ERROR".

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace ascompiler::testing {

// The bytes are expected without a closing zero byte: 0 is not in the name table, so it would end
// the text with an ERROR line as an unknown action. An error stops the pass and drops the line
// being built, but the lines of earlier actions are returned in front of it. Empty input gives an
// empty string.
inline std::string Disassemble(const std::vector<uint8_t>& b) {
  static const std::map<int, const char*> kNames = {
      {0x04, "NextFrame"}, {0x05, "PrevFrame"}, {0x06, "Play"}, {0x07, "Stop"},
      {0x08, "ToggleQuality"}, {0x09, "StopSounds"}, {0x0A, "Add"}, {0x0B, "Subtract"},
      {0x0C, "Multiply"}, {0x0D, "Divide"}, {0x0E, "Equals"}, {0x0F, "Less"}, {0x10, "And"},
      {0x11, "Or"}, {0x12, "Not"}, {0x13, "StringEquals"}, {0x14, "StringLength"},
      {0x15, "StringExtract"}, {0x17, "Pop"}, {0x18, "ToInteger"}, {0x1C, "GetVariable"},
      {0x1D, "SetVariable"}, {0x20, "SetTarget2"}, {0x21, "StringAdd"}, {0x22, "GetProperty"},
      {0x23, "SetProperty"}, {0x24, "CloneSprite"}, {0x25, "RemoveSprite"}, {0x26, "Trace"},
      {0x27, "StartDrag"}, {0x28, "EndDrag"}, {0x29, "StringLess"}, {0x30, "RandomNumber"},
      {0x31, "MBStringLength"}, {0x32, "CharToAscii"}, {0x33, "AsciiToChar"}, {0x34, "GetTime"},
      {0x35, "MBStringExtract"}, {0x36, "MBCharToAscii"}, {0x37, "MBAsciiToChar"},
      {0x3A, "Delete"}, {0x3B, "Delete2"}, {0x3C, "DefineLocal"}, {0x3D, "CallFunction"},
      {0x3E, "Return"}, {0x3F, "Modulo"}, {0x40, "NewObject"}, {0x41, "DefineLocal2"},
      {0x42, "InitArray"}, {0x43, "InitObject"}, {0x44, "TypeOf"}, {0x45, "TargetPath"},
      {0x46, "Enumerate"}, {0x47, "Add2"}, {0x48, "Less2"}, {0x49, "Equals2"},
      {0x4A, "ToNumber"}, {0x4B, "ToString"}, {0x4C, "PushDuplicate"}, {0x4D, "StackSwap"},
      {0x4E, "GetMember"}, {0x4F, "SetMember"}, {0x50, "Increment"}, {0x51, "Decrement"},
      {0x52, "CallMethod"}, {0x53, "NewMethod"}, {0x60, "BitAnd"}, {0x61, "BitOr"},
      {0x62, "BitXor"}, {0x63, "BitLShift"}, {0x64, "BitRShift"}, {0x65, "BitURShift"},
      {0x9E, "Call"}};
  std::string out;
  std::vector<std::string> pool;
  size_t i = 0;
  auto u16 = [&](size_t at) { return b[at] | (b[at + 1] << 8); };
  // Copies text up to the zero byte and moves `at` past it. With no zero byte before `end` it
  // returns false, leaving `at` on `end` and the part read so far in `s`.
  auto cstr = [&](size_t& at, size_t end, std::string& s) {
    s.clear();
    while (at < end && b[at] != 0) s += static_cast<char>(b[at++]);
    if (at >= end) return false;
    ++at;
    return true;
  };
  while (i < b.size()) {
    const uint8_t code = b[i];
    size_t len = 0;
    size_t data = i + 1;
    // Codes below 0x80 are a single byte, so len stays 0 and the next action starts at i + 1.
    if (code >= 0x80) {
      if (i + 3 > b.size()) return out + "ERROR truncated header\n";
      len = u16(i + 1);
      data = i + 3;
      if (data + len > b.size()) return out + "ERROR truncated action\n";
    }
    const size_t end = data + len;
    std::string line;
    std::string s;
    size_t p = data;
    switch (code) {
      case 0x96: {
        line = "Push";
        while (p < end) {
          const uint8_t type = b[p++];
          line += ' ';
          if (type == 0) {
            if (!cstr(p, end, s)) return out + "ERROR bad push string\n";
            line += '"' + s + '"';
          } else if (type == 2) {
            line += "null";
          } else if (type == 3) {
            line += "undefined";
          } else if (type == 4 && p < end) {
            line += "r" + std::to_string(b[p++]);
          } else if (type == 5 && p < end) {
            line += b[p++] ? "true" : "false";
          } else if (type == 6 && p + 8 <= end) {
            uint64_t bits = 0;
            // The high 32-bit half comes first and each half is little-endian: 00 00 F8 3F 00 00
            // 00 00 becomes 0x3FF8000000000000, printed as 1.5d.
            for (int k = 0; k < 4; ++k) bits |= uint64_t{b[p + k]} << (32 + 8 * k);
            for (int k = 0; k < 4; ++k) bits |= uint64_t{b[p + 4 + k]} << (8 * k);
            double d;
            std::memcpy(&d, &bits, 8);
            char buf[40];
            // Seventeen significant digits tell any two doubles apart, so 0.1 prints as
            // 0.10000000000000001d.
            std::snprintf(buf, sizeof buf, "%.17gd", d);
            line += buf;
            p += 8;
          } else if (type == 7 && p + 4 <= end) {
            const int32_t v = static_cast<int32_t>(b[p] | (b[p + 1] << 8) | (b[p + 2] << 16) |
                                                   (uint32_t{b[p + 3]} << 24));
            line += std::to_string(v);
            p += 4;
          } else if ((type == 8 && p < end) || (type == 9 && p + 2 <= end)) {
            const size_t k = type == 8 ? b[p] : u16(p);
            p += type == 8 ? 1 : 2;
            if (k >= pool.size()) return out + "ERROR bad constant\n";
            line += "@\"" + pool[k] + '"';
          } else {
            return out + "ERROR bad push type\n";
          }
        }
        break;
      }
      case 0x88: {
        const size_t n = len >= 2 ? u16(p) : 0;
        p += 2;
        // A new pool replaces the old one instead of adding to it, so later pushes index from 0
        // into these strings.
        pool.clear();
        line = "ConstantPool";
        for (size_t k = 0; k < n; ++k) {
          if (!cstr(p, end, s)) return out + "ERROR bad pool\n";
          pool.push_back(s);
          line += " \"" + s + '"';
        }
        break;
      }
      case 0x99:
      case 0x9D: {
        if (len != 2) return out + "ERROR bad branch\n";
        // The offset is signed and counts from the end of the branch action: a five-byte Jump at
        // offset 0 holding 7 goes to 12, and one holding FB FF (-5) goes back to 0.
        const long target = static_cast<long>(end) + static_cast<int16_t>(u16(data));
        line = std::string(code == 0x99 ? "Jump" : "If") + " ->" + std::to_string(target);
        break;
      }
      case 0x81: line = "GotoFrame " + std::to_string(u16(data)); break;
      case 0x87: line = "StoreRegister " + std::to_string(b[data]); break;
      case 0x8A: line = "WaitForFrame " + std::to_string(u16(data)) + " " + std::to_string(b[data + 2]); break;
      case 0x8D: line = "WaitForFrame2 " + std::to_string(b[data]); break;
      case 0x9A: line = "GetURL2 " + std::to_string(b[data]); break;
      case 0x9F: line = "GotoFrame2 " + std::to_string(b[data]); break;
      case 0x8B: cstr(p, end, s); line = "SetTarget \"" + s + '"'; break;
      case 0x8C: cstr(p, end, s); line = "GotoLabel \"" + s + '"'; break;
      case 0x83: {
        std::string t;
        cstr(p, end, s);
        cstr(p, end, t);
        line = "GetURL \"" + s + "\" \"" + t + '"';
        break;
      }
      case 0x94: line = "With " + std::to_string(u16(data)); break;
      case 0x9B: {
        cstr(p, end, s);
        line = "DefineFunction " + s + "(";
        const size_t n = u16(p);
        p += 2;
        for (size_t k = 0; k < n; ++k) {
          std::string param;
          cstr(p, end, param);
          line += (k ? "," : "") + param;
        }
        // The number after the parentheses is the size of the function body in bytes. The body
        // lies past `end`, so its actions follow as ordinary lines with no mark where they stop.
        line += ") " + std::to_string(u16(p));
        break;
      }
      default: {
        const auto it = kNames.find(code);
        if (it == kNames.end()) return out + "ERROR unknown action " + std::to_string(code) + "\n";
        line = it->second;
      }
    }
    out += std::to_string(i) + ": " + line + "\n";
    i = end;
  }
  return out;
}

// The disassembly without offsets, actions joined by "; " (branch targets kept).
inline std::string Listing(const std::vector<uint8_t>& b) {
  const std::string text = Disassemble(b);
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    const size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl - start);
    // The first match is the one after the offset, since only digits come before it; a later ": "
    // inside a string is kept. So "8: Trace" becomes "Trace".
    const size_t colon = line.find(": ");
    if (colon != std::string::npos && line.rfind("ERROR", 0) != 0) line = line.substr(colon + 2);
    out += (out.empty() ? "" : "; ") + line;
    start = nl + 1;
  }
  return out;
}

}  // namespace ascompiler::testing
