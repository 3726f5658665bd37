#pragma once
// The pensioner table on a PostgreSQL server: the table of
// common/card_table.h, and what the server needs besides to search it.
//
// The program asks for the cards whose case number is the one given or
// whose name is LIKE the pattern given, in name order, five at a time; and
// the server should answer it as the program does on SQLite: names
// matched whatever their letter case, Ё as Е, no escape character, in
// Russian order, reading only as far as the fifth row.
//
// The name column has a type of its own, the domain nampns_text (text in
// the ICU collation ru-RU-x-icu, which exists whatever locales the system
// has, and gives Russian order), indexed in that order. Beside it the
// table keeps each name folded (in NFC, so that a name stored decomposed,
// Е and U+0308 for Ё, reads as precomposed; in lower case; ё as е), which
// the server itself writes from the name: no search folds a name.
//
// The search is the function cartn_search(case number, pattern, rows),
// plain SQL, which the planner expands in place with the values given, so
// that each part of it is planned for the pattern at hand. Its parts are
// the two sides of the query's OR, each read in name order and cut off
// after the rows wanted, and merged:
//  - the cards of the case number, from the index on (delo, nampns);
//  - a pattern that begins with letters: the names that begin so lie
//    together in name order, from the folded beginning (lower case comes
//    first, Е before Ё) up to the beginning followed by
//    nampns_after_names(), a text that ICU sorts after the rest of every
//    name (U+FFFF, which ICU sorts after every character); the index on
//    nampns reads that range in order and the folded names are tested as
//    they come;
//  - "_" and then letters: the same range after each first letter that
//    the names have, which the small index on the folded first letter
//    gives one after the other, merged;
//  - "%" alone: every name, in order;
//  - any other pattern (a wildcard first, "_" and then a wildcard) reads
//    the table once and keeps the first rows. Read in name order instead,
//    a pattern that few names match would read the whole table in random
//    order before its first row, and the planner cannot know that.
// A card of the case number whose name matches too comes only from the
// first part.
//
// Nothing of it is written once for the cards: a system that keeps the
// table up to date writes into it as into any table.
//
// Everything lives in one schema, the table's: a session that finds the
// table on its search_path finds the function there too. The program's
// plain query (WHERE delo = :PD OR nampns LIKE :PF), which an older program
// sends, finds the LIKE between two names in the schema as well.

#include "common/card_table.h"

#include <array>
#include <string>

namespace nadbavka::pgcards {

// A new table is built under this name beside the one it replaces, which
// stays readable meanwhile, and takes its place at the end.
inline const std::string loadingTable = std::string(common::cardtable::postgresTableName) + "_loading";

// The schema's functions, the type of the names and their LIKE: made where
// missing and replaced where there, never dropped, as the table they
// replace uses them until the new one takes its place. Run with the
// search_path set to the schema, and check_function_bodies off (the search
// names the table, which may not be there yet).
inline const std::array<std::string, 9> searchFunctions = {
    // A name in NFC. normalize() runs in a UTF-8 database only; no other
    // encoding holds a combining mark, so there a name is in NFC already.
    std::string{"DO $$BEGIN\n"
                "  IF current_setting('server_encoding') = 'UTF8' THEN\n"
                "    CREATE OR REPLACE FUNCTION nampns_nfc(t text) RETURNS text\n"
                "      LANGUAGE sql IMMUTABLE PARALLEL SAFE RETURN normalize(t, NFC);\n"
                "  ELSE\n"
                "    CREATE OR REPLACE FUNCTION nampns_nfc(t text) RETURNS text\n"
                "      LANGUAGE sql IMMUTABLE PARALLEL SAFE RETURN t;\n"
                "  END IF;\n"
                "END$$"},
    std::string{"DO $$BEGIN\n"
                "  CREATE DOMAIN nampns_text AS text COLLATE \"ru-RU-x-icu\";\n"
                "EXCEPTION WHEN duplicate_object THEN NULL;\n"
                "END$$"},
    // What a name or a pattern is compared as.
    std::string{"CREATE OR REPLACE FUNCTION nampns_fold(t text) RETURNS text\n"
                "  LANGUAGE sql IMMUTABLE PARALLEL SAFE\n"
                "  RETURN translate(lower(nampns_nfc(t) COLLATE \"ru-RU-x-icu\"), 'ё', 'е')"},
    // A pattern's letters before its first wildcard, folded.
    std::string{"CREATE OR REPLACE FUNCTION nampns_beginning(pattern text) RETURNS text\n"
                "  LANGUAGE sql IMMUTABLE PARALLEL SAFE\n"
                "  RETURN substring(nampns_fold(pattern) FROM '^[^%_]*')"},
    // The letters after a pattern's first "_", if it begins so; else ''.
    std::string{"CREATE OR REPLACE FUNCTION nampns_after_any_one(pattern text) RETURNS text\n"
                "  LANGUAGE sql IMMUTABLE PARALLEL SAFE\n"
                "  RETURN coalesce(substring(nampns_fold(pattern) FROM '^_([^%_]+)'), '')"},
    // A text that sorts after the rest of every name: a character that ICU
    // sorts after every other, as many times as an index entry can hold
    // characters. In UTF-8 that is U+FFFF; an encoding that cannot write
    // it has the character that ICU sorts last among those that one byte
    // writes. IMMUTABLE, so that the planner takes it as a constant where
    // it plans a range; written out as a call, which each search reads
    // faster than the text itself kept as a parsed constant.
    std::string{"DO $$\n"
                "DECLARE\n"
                "  top text;\n"
                "  c text;\n"
                "BEGIN\n"
                "  IF current_setting('server_encoding') = 'UTF8' THEN\n"
                "    top := chr(65535);\n"
                "  ELSE\n"
                "    FOR b IN 32..255 LOOP\n"
                "      BEGIN\n"
                "        c := convert_from(decode(to_hex(b), 'hex'), current_setting('server_encoding'));\n"
                "      EXCEPTION WHEN OTHERS THEN\n"
                "        c := NULL;\n"
                "      END;\n"
                "      IF c IS NOT NULL AND (top IS NULL OR c COLLATE \"ru-RU-x-icu\" > top) THEN\n"
                "        top := c;\n"
                "      END IF;\n"
                "    END LOOP;\n"
                "  END IF;\n"
                "  EXECUTE format('CREATE OR REPLACE FUNCTION nampns_after_names() RETURNS text '\n"
                "                 'LANGUAGE sql IMMUTABLE PARALLEL SAFE AS %L',\n"
                "                 format('SELECT repeat(%L, 2700)', top));\n"
                "END$$"},
    // LIKE between two names, for the plain query. The range lets the
    // index on nampns find a beginning; the fold is written as it was in
    // the index of the tables that older loaders made, which serves it there.
    std::string{"CREATE OR REPLACE FUNCTION nampns_like(name nampns_text, pattern nampns_text) RETURNS boolean\n"
                "  LANGUAGE sql IMMUTABLE PARALLEL SAFE\n"
                "  RETURN CASE WHEN pattern::text = '%' THEN octet_length(name::text) >= 0\n"
                "              WHEN nampns_beginning(pattern::text) = ''\n"
                "                THEN nampns_fold(name::text) LIKE nampns_fold(pattern::text) ESCAPE ''\n"
                "              ELSE name >= nampns_beginning(pattern::text)::nampns_text\n"
                "                   AND name < (nampns_beginning(pattern::text) || nampns_after_names())::nampns_text\n"
                "                   AND nampns_fold(name::text) LIKE nampns_fold(pattern::text) ESCAPE ''\n"
                "         END"},
    std::string{"DO $$BEGIN\n"
                "  CREATE OPERATOR ~~ (LEFTARG = nampns_text, RIGHTARG = nampns_text, FUNCTION = nampns_like);\n"
                "EXCEPTION WHEN duplicate_function THEN NULL;\n"
                "END$$"},
    std::string{"CREATE OR REPLACE FUNCTION cartn_search(pd integer, pf text, n integer)\n"
                "  RETURNS TABLE (delo integer, nampns nampns_text, adres text, pstind text)\n"
                "  LANGUAGE sql STABLE PARALLEL SAFE AS $search$\n"
                "(SELECT c.delo, c.nampns, c.adres, c.pstind FROM cartn c\n"
                "  WHERE c.delo = pd\n"
                "  ORDER BY c.nampns LIMIT n)\n"
                "UNION ALL\n"
                "(SELECT c.delo, c.nampns, c.adres, c.pstind FROM cartn c\n"
                "  WHERE nampns_beginning(pf) <> ''\n"
                "    AND c.nampns >= nampns_beginning(pf)::nampns_text\n"
                "    AND c.nampns < (nampns_beginning(pf) || nampns_after_names())::nampns_text\n"
                "    AND c.nampns_folded LIKE nampns_fold(pf) ESCAPE '' AND (c.delo = pd) IS NOT TRUE\n"
                "  ORDER BY c.nampns LIMIT n)\n"
                "UNION ALL\n"
                // The planner cannot tell how many names of a range match: hidden
                // from its estimate, the test lets it read each range in order.
                "(WITH RECURSIVE initials(initial) AS (\n"
                "    SELECT min(left(c.nampns_folded, 1)) FROM cartn c\n"
                "      WHERE nampns_beginning(pf) = '' AND nampns_after_any_one(pf) <> ''\n"
                "    UNION ALL\n"
                "    SELECT (SELECT min(left(c.nampns_folded, 1)) FROM cartn c\n"
                "              WHERE left(c.nampns_folded, 1) > i.initial)\n"
                "      FROM initials i WHERE i.initial IS NOT NULL)\n"
                "  SELECT f.delo, f.nampns, f.adres, f.pstind FROM initials i\n"
                "  CROSS JOIN LATERAL (SELECT c.delo, c.nampns, c.adres, c.pstind FROM cartn c\n"
                "    WHERE c.nampns >= (i.initial || nampns_after_any_one(pf))::nampns_text\n"
                "      AND c.nampns < (i.initial || nampns_after_any_one(pf) || nampns_after_names())::nampns_text\n"
                "      AND coalesce(left(c.nampns_folded, 1) = i.initial\n"
                "                   AND c.nampns_folded LIKE nampns_fold(pf) ESCAPE '', false)\n"
                "      AND (c.delo = pd) IS NOT TRUE\n"
                "    ORDER BY c.nampns LIMIT n) AS f\n"
                "  WHERE nampns_beginning(pf) = '' AND nampns_after_any_one(pf) <> ''\n"
                "  ORDER BY f.nampns LIMIT n)\n"
                "UNION ALL\n"
                "(SELECT c.delo, c.nampns, c.adres, c.pstind FROM cartn c\n"
                "  WHERE nampns_fold(pf) ~ '^%+$' AND c.nampns IS NOT NULL AND (c.delo = pd) IS NOT TRUE\n"
                "  ORDER BY c.nampns LIMIT n)\n"
                "UNION ALL\n"
                // Sorted by an expression that no index gives, so read whole.
                "(SELECT c.delo, c.nampns, c.adres, c.pstind FROM cartn c\n"
                "  WHERE nampns_beginning(pf) = '' AND nampns_after_any_one(pf) = '' AND nampns_fold(pf) !~ '^%+$'\n"
                "    AND c.nampns_folded LIKE nampns_fold(pf) ESCAPE '' AND (c.delo = pd) IS NOT TRUE\n"
                "  ORDER BY (c.nampns::text || '') COLLATE \"ru-RU-x-icu\" LIMIT n)\n"
                "$search$"},
};

// The table under its loading name, with the folded names that the server
// writes itself (a value given for them is refused).
inline std::string createLoadingTable()
{
    std::string columns;
    for (const common::cardtable::Column& each : common::cardtable::tableColumns)
        columns.append(each.name).append(" ").append(each.postgresType).append(", ");
    return "CREATE TABLE " + loadingTable + " (" + columns
        + "nampns_folded text COLLATE \"C\" GENERATED ALWAYS AS (nampns_fold(nampns::text)) STORED)";
}

// FREEZE: the rows are visible to every session once the table is, also
// to a search that took its snapshot before the table took its place.
inline const std::string copyCards
    = "COPY " + loadingTable + " (" + common::cardtable::columnList() + ")" + " FROM STDIN WITH (FREEZE)";

// Built after the copy, which is much faster than keeping them up to date
// row by row; each is renamed with the table. The case number's carries
// the name, so that its cards come in name order. The first letters are
// few, and the index of them small.
inline const std::array<std::string, 3> indexNames = {"delo", "nampns", "initial"};
inline const std::array<std::string, 3> createLoadingIndexes = {
    "CREATE INDEX " + loadingTable + "_delo ON " + loadingTable + " (delo, nampns)",
    "CREATE INDEX " + loadingTable + "_nampns ON " + loadingTable + " (nampns)",
    "CREATE INDEX " + loadingTable + "_initial ON " + loadingTable + " (left(nampns_folded, 1))",
};

} // namespace nadbavka::pgcards
