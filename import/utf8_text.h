#pragma once
// UTF-8 text from a card file: checked, and made printable.

#include <string>
#include <string_view>

namespace nadbavka::import {

// The bytes as UTF-8: true when they are (a NUL counts as a character).
bool isUtf8(std::string_view bytes);

// Text from a card file (a table's or a column's name, what a library said
// about the file) as the tool may print it: it must not forge a line of
// its own or speak to the terminal.

// Control characters (C0, DEL and C1, which terminals may take as escape
// sequences) and bytes that are not UTF-8 as \n, \r, \t or \xNN; anything
// else as it is. Backslashes stay, so that text already made printable
// stays as it is.
std::string printable(std::string_view text);

} // namespace nadbavka::import
