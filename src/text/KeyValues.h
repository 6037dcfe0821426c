// Steam's KeyValues text (libraryfolders.vdf, appworkshop_<app>.acf): one reader for every such file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/Text.h"

namespace quorvane::text {

// Steam's KeyValues text: "key" "value" pairs and "key" { ... } blocks, // comments, and [$CONDITION]
// marks after an entry.
class KeyValues {
 public:
  struct Node {
    std::string key;
    std::string value;
    std::vector<Node> children;
    bool block = false;
    // The first child of that key (letter case ignored), or none.
    const Node* Child(std::string_view name) const {
      for (const Node& child : children) {
        if (SameAscii(child.key, name)) return &child;
      }
      return nullptr;
    }
  };

  // A UTF-8 byte-order mark before the first key is no part of the text.
  explicit KeyValues(std::string_view text) : text_(text) {
    if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);
  }

  // The entries of the top level; nothing when the text does not read whole to its end (cut short, an
  // unclosed string or block, a stray brace), since what was read before a fault is not the whole record.
  std::optional<std::vector<Node>> ReadAll() {
    std::vector<Node> entries;
    if (!ReadEntries(entries, 0)) return std::nullopt;
    return entries;
  }

 private:
  // Nesting deeper than this is not Steam's, and must not exhaust the stack.
  static constexpr int kDeepestBlock = 32;
  enum class Token { kString, kOpen, kClose, kEnd, kBad };

  // Reads entries into nodes until a closing brace or the end; false on a fault.
  bool ReadEntries(std::vector<Node>& nodes, int depth) {
    for (;;) {
      std::string key;
      const Token token = Next(key);
      if (token == Token::kEnd || token == Token::kClose)
        return token == Token::kClose ? depth > 0 : depth == 0;
      if (token != Token::kString) return false;
      Node& node = nodes.emplace_back();
      node.key = std::move(key);
      std::string value;
      const Token after = Next(value);
      if (after == Token::kString) {
        node.value = std::move(value);
      } else if (after == Token::kOpen && depth < kDeepestBlock) {
        node.block = true;
        if (!ReadEntries(node.children, depth + 1)) return false;
      } else {
        nodes.pop_back();
        return false;
      }
    }
  }

  void SkipBlanksAndComments() {
    for (;;) {
      while (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) <= ' ') ++at_;
      if (text_.substr(at_, 2) == "//") {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
      } else if (at_ < text_.size() && text_[at_] == '[') {
        while (at_ < text_.size() && text_[at_] != ']' && text_[at_] != '\n') ++at_;
        if (at_ < text_.size() && text_[at_] == ']') ++at_;
      } else {
        return;
      }
    }
  }

  Token Next(std::string& out) {
    SkipBlanksAndComments();
    if (at_ >= text_.size()) return Token::kEnd;
    const char c = text_[at_];
    if (c == '{' || c == '}') {
      ++at_;
      return c == '{' ? Token::kOpen : Token::kClose;
    }
    if (c == '"') {
      ++at_;
      while (at_ < text_.size() && text_[at_] != '"') {
        if (text_[at_] == '\\' && at_ + 1 < text_.size()) {
          const char escaped = text_[at_ + 1];
          switch (escaped) {
            case 'n':
              out += '\n';
              break;
            case 't':
              out += '\t';
              break;
            case '\\':
            case '"':
              out += escaped;
              break;
            default:
              out += '\\';
              out += escaped;
          }
          at_ += 2;
        } else {
          out += text_[at_++];
        }
      }
      if (at_ >= text_.size()) return Token::kBad;  // unterminated: the entry is incomplete
      ++at_;
      return Token::kString;
    }
    while (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) > ' ' && text_[at_] != '{' &&
           text_[at_] != '}' && text_[at_] != '"') {
      out += text_[at_++];
    }
    return Token::kString;
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace quorvane::text
