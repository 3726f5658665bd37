#pragma once
// The pensioner table on a PostgreSQL server: the table of
// common/card_table.h, and what the server needs besides to search it.
//
// The program's query (lookup/pensioner_query.cpp), unchanged from the
// SQLite file's, asks for the cards whose case number is the one given or
// whose name is LIKE the pattern given, in name order, five at a time; and
// the server should answer it as the program does on SQLite: names
// matched whatever their letter case, Ё as Е, no escape character, in
// Russian order, and from the indexes. Plain text LIKE heeds letter case,
// and citext's LIKE folds only what its collation folds and can use no
// index, so every search would read the whole table (both sides of the OR).
//
// So the name column has a type of its own, the domain nampns_text (text
// in the ICU collation ru-RU-x-icu, which exists whatever locales the
// system has, and gives Russian order), and LIKE between two such values
// is an operator of the table's schema. Its function is plain SQL, which
// the planner expands in place: for a pattern that begins with letters it
// becomes a LIKE on the folded name (in NFC, so that a name or a pattern
// stored or pasted decomposed, Е and U+0308 for Ё, reads as precomposed;
// lower case in that collation; ё as е; ESCAPE ''), which the expression
// index cartn_nampns_folded answers by
// a range of its entries, and for "%" alone it becomes "the name is
// there", a condition that only the partial index cartn_nampns_order
// serves: it gives the names in order, so the first five are read and no
// more. That index must stay out of reach of the other patterns: read in
// name order while testing each name, a pattern whose names lie late in
// the alphabet would read nearly the whole table before its first match,
// and the planner cannot see that.
//
// Everything lives in one schema, the table's: a session that finds the
// table on its search_path finds the operator there too.

#include "common/card_table.h"

#include <array>
#include <string>

namespace nadbavka::pgcards {

// Run with the search_path set to the schema.
inline const std::array<std::string, 5> createCardTable = {
    // A name in NFC. normalize() runs in a UTF-8 database only; no other
    // encoding holds a combining mark, so there a name is in NFC already.
    // Plain SQL, which the planner expands in place, as it does the LIKE.
    std::string{"DO $$BEGIN\n"
                "  IF current_setting('server_encoding') = 'UTF8' THEN\n"
                "    CREATE OR REPLACE FUNCTION nampns_nfc(t text) RETURNS text\n"
                "      LANGUAGE sql IMMUTABLE PARALLEL SAFE RETURN normalize(t, NFC);\n"
                "  ELSE\n"
                "    CREATE OR REPLACE FUNCTION nampns_nfc(t text) RETURNS text\n"
                "      LANGUAGE sql IMMUTABLE PARALLEL SAFE RETURN t;\n"
                "  END IF;\n"
                "END$$"},
    std::string{"CREATE DOMAIN nampns_text AS text COLLATE \"ru-RU-x-icu\""},
    std::string{
        "CREATE FUNCTION nampns_like(name nampns_text, pattern nampns_text) RETURNS boolean\n"
        "  LANGUAGE sql IMMUTABLE PARALLEL SAFE\n"
        "  RETURN CASE WHEN pattern::text = '%' THEN octet_length(name::text) >= 0\n"
        "              ELSE translate(lower(nampns_nfc(name::text) COLLATE \"ru-RU-x-icu\"), 'ё', 'е')\n"
        "                   LIKE translate(lower(nampns_nfc(pattern::text) COLLATE \"ru-RU-x-icu\"), 'ё', 'е')\n"
        "                   ESCAPE ''\n"
        "         END"},
    std::string{"CREATE OPERATOR ~~ (LEFTARG = nampns_text, RIGHTARG = nampns_text, FUNCTION = nampns_like)"},
    common::cardtable::createTable(common::cardtable::Dialect::Postgres),
};

// Built after the copy, which is much faster than keeping them up to date
// row by row. The case number's is a card file's; the two for the name
// take the place of a card file's cartN_nampns.
inline const std::array<std::string, 3> createCardIndexes = {
    common::cardtable::createIndex(common::cardtable::Dialect::Postgres, common::cardtable::caseNumberIndex),
    std::string{"CREATE INDEX cartn_nampns_folded ON cartn\n"
                "  ((translate(lower(nampns_nfc(nampns::text) COLLATE \"ru-RU-x-icu\"), 'ё', 'е')) text_pattern_ops)"},
    std::string{"CREATE INDEX cartn_nampns_order ON cartn (nampns)\n"
                "  WHERE delo = 0 OR octet_length(nampns::text) >= 0"},
};

// Drops the table, the domain with its LIKE, and the names' NFC.
inline const std::array<std::string, 3> dropCardTable = {
    "DROP TABLE IF EXISTS " + std::string(common::cardtable::postgresTableName),
    std::string{"DROP DOMAIN IF EXISTS nampns_text CASCADE"},
    std::string{"DROP FUNCTION IF EXISTS nampns_nfc(text)"},
};

inline const std::string copyCards = "COPY " + std::string(common::cardtable::postgresTableName) + " ("
    + common::cardtable::columnList() + ") FROM STDIN";

} // namespace nadbavka::pgcards
