// The program's formatter against the C library's snprintf: format texts
// built from the conversions it knows, with any arguments, cut at every size.
// Buffers are heap blocks of their exact size, so a byte written past one is
// a finding.
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "text/format.h"

namespace {

enum Kind { KIND_INT, KIND_UNSIGNED, KIND_LONG, KIND_ULONG, KIND_TEXT };
enum { MAX_ARGS = 4 };

struct Arg {
  Kind kind;
  unsigned long bits;
  std::string text;
};

struct Case {
  std::string format;
  std::vector<Arg> args;
};

// The formats are built at run time on purpose.
#pragma clang diagnostic ignored "-Wformat-nonliteral"
#pragma clang diagnostic ignored "-Wformat-security"

template <typename... A>
void Compare(const Case& c, A... a) {
  const char* f = c.format.c_str();
  int whole = snprintf(nullptr, 0, f, a...);
  FUZZ_CHECK(whole >= 0);
  FUZZ_CHECK(FormatText(nullptr, 0, f, a...) == whole);
  size_t last = static_cast<size_t>(whole) + 1;
  for (size_t size = 1; size <= last; size += size < 64 || size + 64 > last ? 1 : 61) {
    std::unique_ptr<char[]> ours(new char[size]), theirs(new char[size]);
    memset(ours.get(), 'Z', size);
    memset(theirs.get(), 'Z', size);
    FUZZ_CHECK(FormatText(ours.get(), size, f, a...) == whole);
    FUZZ_CHECK(snprintf(theirs.get(), size, f, a...) == whole);
    FUZZ_CHECK(memcmp(ours.get(), theirs.get(), size) == 0);
  }
}

// Passes each argument with the type its conversion reads.
template <size_t N, typename... A>
void Dispatch(const Case& c, A... a) {
  if constexpr (N == MAX_ARGS) {
    Compare(c, a...);
  } else {
    if (N == c.args.size()) return Compare(c, a...);
    const Arg& x = c.args[N];
    switch (x.kind) {
      case KIND_INT:
        return Dispatch<N + 1>(c, a..., static_cast<int>(x.bits));
      case KIND_UNSIGNED:
        return Dispatch<N + 1>(c, a..., static_cast<unsigned>(x.bits));
      case KIND_LONG:
        return Dispatch<N + 1>(c, a..., static_cast<long>(x.bits));
      case KIND_ULONG:
        return Dispatch<N + 1>(c, a..., x.bits);
      case KIND_TEXT:
        return Dispatch<N + 1>(c, a..., x.text.c_str());
    }
  }
}

unsigned long Number(FuzzInput& in) {
  static const long kEdges[] = {0, -1, 1, INT_MIN, INT_MAX, LONG_MIN, LONG_MAX, 0x80};
  uint8_t pick = in.Byte();
  if (pick < 8) return static_cast<unsigned long>(kEdges[pick]);
  unsigned long n = in.Word();
  return pick & 1 ? n << 32 | in.Word() : n;
}

// A width or precision: by `choice` none, `mark` alone, `mark` and digits
// from `lowest` on, or `mark` and a star whose argument is small enough that
// the C library does not refuse the text as too long.
void AddCount(FuzzInput& in, Case& c, int choice, const char* mark, int lowest, int star_low) {
  if (choice == 0 || (choice == 3 && c.args.size() >= MAX_ARGS - 1)) return;
  c.format += mark;
  if (choice == 2) c.format += std::to_string(lowest + in.Byte() % 60);
  if (choice == 3) {
    c.format += '*';
    c.args.push_back({KIND_INT, static_cast<unsigned long>(star_low + in.Byte() % 80), ""});
  }
}

void AddConversion(FuzzInput& in, Case& c) {
  uint8_t shape = in.Byte(), conversion = in.Byte();
  const char kConversions[] = "diuxXcs%";
  char letter = kConversions[conversion % 8];
  if (letter == '%') {
    c.format += "%%";
    return;
  }
  bool text = letter == 'c' || letter == 's';
  c.format += '%';
  if (shape & 1) c.format += '-';
  if (shape & 2 && !text) c.format += '0';      // the zero flag pads numbers only
  AddCount(in, c, shape >> 2 & 3, "", 1, -40);  // a width's digits start past 0, a flag
  AddCount(in, c, shape >> 4 & 3, ".", 0, -10);
  bool is_long = shape & 0x40 && !text;
  if (is_long) c.format += 'l';
  c.format += letter;
  Kind kind = letter == 's' ? KIND_TEXT
              : letter == 'c' || letter == 'd' || letter == 'i'
                  ? (is_long ? KIND_LONG : KIND_INT)
                  : (is_long ? KIND_ULONG : KIND_UNSIGNED);
  c.args.push_back({kind, kind == KIND_TEXT ? 0 : Number(in),
                    kind == KIND_TEXT ? in.Text(in.Byte() % 120) : std::string()});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  Case c;
  while (!in.Empty() && c.format.size() < 300) {
    uint8_t op = in.Byte();
    if (op >= 0xC0 && c.args.size() < MAX_ARGS) {
      AddConversion(in, c);
    } else {
      // Any byte of text but the NUL and the conversion mark, code page 936
      // lead and trail bytes among them.
      char ch = static_cast<char>(in.Byte());
      c.format += ch == '\0' || ch == '%' ? static_cast<char>(op | 0x80) : ch;
    }
  }
  Dispatch<0>(c);
  return 0;
}
