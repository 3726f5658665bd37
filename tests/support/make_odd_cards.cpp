// Writes the card file with odd names that several tests read in place.
#include "cards/card_file_writer.h"
#include "support/odd_cards.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.db\n", argv[0]);
        return 2;
    }
    try {
        nadbavka::cards::writeCardFile(argv[1], oddcards::all(), nadbavka::cards::ExistingFile::Replace);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
