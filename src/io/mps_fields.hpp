// The lexical layer of the MPS reader: whole lines of any length from a
// stream, and the split of a data line into the six MPS fields in the fixed
// (column positions) and the free (blank-separated words) variants. Kept
// apart from the model so that it can be tested and fuzzed on its own.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vx {

enum mps_variant { MPS_FIXED = 1, MPS_FREE = 2 };

// Sections of an MPS file, as far as the field split depends on them.
enum class mps_section { none, name, objsense, rows, columns, rhs, ranges, bounds, sos };

// Reads one line of any length (without its newline) into `line`; false at
// end of input with nothing read. A read error sets `error`; so does a
// binary byte (mps_is_binary_byte), which also ends the reading with false
// and is stored in *binary (-1 otherwise) when binary is given.
bool mps_read_line(FILE* stream, std::string& line, bool& error, int* binary = nullptr);

// Control bytes that no text file holds: NUL to backspace, shift-out to
// unit separator, and delete (tab, line ends, vertical tab and form feed
// are text).
bool mps_is_binary_byte(int c);

// Removes trailing carriage returns, newlines and blanks.
void mps_trim_line(std::string& line);

// True for a line that carries no data: "*" in column 1, or white space only.
bool mps_is_comment(std::string_view line);

// Converts a whole text as a decimal number (optional sign, digits with an
// optional point, optional exponent; "inf"/"infinity" allowed, "nan" and
// hexadecimal forms refused). False when anything is left over.
bool mps_parse_number(std::string_view text, double& value);

// The fields of one data line. `items` is the item count of the MPS rules:
// field 1 always counts, then one for each further field up to the last one
// present. Absent names are empty, absent numbers 0.
struct mps_fields {
  int items = 0;
  std::string f1, f2, f3, f5;
  double f4 = 0, f6 = 0;
};

enum class mps_split_result { ok, bad_number };

// Fixed format: code in columns 1-4, names in 5-12, 15-22 and 40-47,
// numbers in 25-39 and 50-64 (blanks inside a number field are dropped, an
// all-blank field is 0). `line` must already be trimmed.
mps_split_result mps_split_fixed(std::string_view line, mps_fields& out);

// Free format: blank-separated words, with the section deciding whether the
// first word is a code and a number in the place of the third field standing
// for an omitted name.
mps_split_result mps_split_free(std::string_view line, mps_section section, mps_fields& out);

}  // namespace vx
