#pragma once
// The pensioner table cartN as the department's Access file has it: the
// case number a Long Integer, the name and postal index text, the address a
// memo of several lines.

#include "cards/card.h"
#include "tests/support/mdb/mdb_writer.h"

namespace nadbavka::mdb {

std::vector<Column> cardColumns();
std::vector<Value> cardRow(const cards::Card& card);

} // namespace nadbavka::mdb
