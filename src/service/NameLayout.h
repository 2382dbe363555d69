#ifndef ONOMIX_SERVICE_NAMELAYOUT_H
#define ONOMIX_SERVICE_NAMELAYOUT_H

// How the parse divided the words of a person's name, read from one text,
// into given name and surname, and the same words divided another way.
//
// The culture decision of a text decides how its words are read: decided
// Korean, PARK JI UN is read surname first (JI UN / PARK); decided
// otherwise, PARK JI ON is read given names first (PARK JI / ON). Two
// texts of one person decided differently then meet field against field
// with their words in the wrong places. A layout records the reading (the
// words in the order written, where the given name starts among them and
// how many words it takes, round the end of the text when the reading
// turned the words) so that one name can be read again as the other was.

#include <string>
#include <vector>

#include "runtime/export.h"
#include "service/scoring.h"

namespace onomix {

struct ONOMIX_API NameLayout {
    // The words as written: letters and digits, apostrophes left out and
    // every other character a break, so that the field texts and the text
    // they were read from give the same words.
    std::vector<std::string> words;
    // The reading: the given name is `given` words from `start` on (past
    // the last word, on from the first), the surname the rest in the same
    // round order.
    unsigned start = 0;
    unsigned given = 0;
    // The text states its surname before a comma: no other reading is made
    // of it.
    bool comma = false;

    enum Kind { GivenFirst, SurnameFirst, Turned };
    Kind kind() const;
    unsigned surnameWords() const { return static_cast<unsigned>(words.size()) - given; }

    // The layout of a validated person's name made from one text (its full
    // name the text it was read from, no original given name): false when
    // the name was made from parts, has an empty field, or its fields are
    // not its text's words in one round order (a nickname or a word left
    // out of the fields).
    static bool of(const Name& name, NameLayout& out);
    // The words of a text as a layout counts them.
    static void wordsOf(const std::wstring& text, std::vector<std::string>& out);
    // Whether the name's text begins with the first word of its given name,
    // as a name read given names first does; words compared as wordsOf
    // counts them, with nothing allocated. Two names that both do read
    // their words the same way round.
    static bool givenNameFirst(const Name& name);

    // This name's words read as `model` reads its own: the same start and
    // length for texts of as many words, otherwise the same number of
    // surname words at the same end (given names first or surname first).
    // False when there is no such reading, or it is this one.
    bool readAs(const NameLayout& model, NameLayout& out) const;
    // This name read the other way round: given names first for a name read
    // surname first or turned, surname first (with as many surname words)
    // for one read given names first. False for a comma text or a name of
    // one word.
    bool turned(NameLayout& out) const;
    // The two fields of the reading, words joined by one blank.
    void fields(std::string& givenName, std::string& surname) const;

    bool sameReading(const NameLayout& other) const { return start == other.start && given == other.given; }
};

}  // namespace onomix

#endif
