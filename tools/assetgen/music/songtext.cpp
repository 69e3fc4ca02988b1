/*
 * Compiles the song text language into a time-ordered list of MIDI stream events. parseSource
 * splits the text into word lines, handling header lines (tempo, division, meter, buffer, packed,
 * track, form) at once and pattern, drums and section blocks up to their "end". Patterns hold
 * notes at ticks from their own start; sections place patterns on tracks, giving notes and program
 * changes at ticks from the section start. buildEvents then lays the form's sections end to end,
 * adds the set-up, tempo changes and a closing tempo, trims overlapping keys and sorts by tick and
 * kind, and playingSeconds measures the result. Names are looked up while parsing, so tracks and
 * patterns must come before the sections that use them, sections before the form, and meter and
 * division before the blocks that depend on them.
 */
#include "songtext.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>

namespace {

// Channels are numbered 1-16 here; placePattern puts drum patterns on the track with this channel
// and nowhere else, and puts nothing else on it.
constexpr int DRUM_CHANNEL = 10;

// MIDI channel messages and controllers the songs use.
constexpr int NOTE_OFF = 0x80;
constexpr int NOTE_ON = 0x90;
constexpr int CONTROL_CHANGE = 0xB0;
constexpr int PROGRAM_CHANGE = 0xC0;
constexpr int CC_VOLUME = 7;
constexpr int CC_PAN = 10;
constexpr int CC_REVERB = 91;
constexpr int CC_CHORUS = 93;
constexpr int CC_RESET_ALL_CONTROLLERS = 121;

// Accent marks on notes and drum hits, in velocity steps.
constexpr int ACCENT = 16;
constexpr int SOFT = -20;
constexpr int DRUM_ACCENT = 20;
constexpr int DRUM_GHOST = -30;
// A tremolo's upstrokes are a little lighter than its downstrokes.
constexpr int TREMOLO_UPSTROKE = -8;

struct DrumName {
    const char* name;
    int key;
};

// General MIDI percussion keys by the names the drum patterns use.
const DrumName DRUM_NAMES[] = {
    {"kick2", 35},        {"kick", 36},         {"rim", 37},          {"snare", 38},
    {"clap", 39},         {"snare2", 40},       {"ftom2", 41},        {"chh", 42},
    {"ftom", 43},         {"phh", 44},          {"tom4", 45},         {"ohh", 46},
    {"tom3", 47},         {"tom2", 48},         {"crash", 49},        {"tom1", 50},
    {"ride", 51},         {"china", 52},        {"bell", 53},         {"tamb", 54},
    {"splash", 55},       {"cowbell", 56},      {"crash2", 57},       {"vibraslap", 58},
    {"ride2", 59},        {"hibongo", 60},      {"lobongo", 61},      {"muteconga", 62},
    {"hiconga", 63},      {"loconga", 64},      {"hitimbale", 65},    {"lotimbale", 66},
    {"hiagogo", 67},      {"loagogo", 68},      {"cabasa", 69},       {"maracas", 70},
    {"shortwhistle", 71}, {"longwhistle", 72},  {"shortguiro", 73},   {"longguiro", 74},
    {"claves", 75},       {"hiwood", 76},       {"lowood", 77},       {"mutecuica", 78},
    {"opencuica", 79},    {"mutetriangle", 80}, {"opentriangle", 81},
};

// Defaults fill every setting the track line leaves out. Because each track starts on channel 1
// and parseTrack rejects a channel already taken, every track after the first one must name its
// own channel.
struct Track {
    std::string name;
    int channel = 1;
    int program = 0;
    int volume = 100;
    int pan = 64;
    int reverb = 40;
    int chorus = 0;
    int velocity = 96;
    int gate = 90; // percent of a note's written length that sounds
    int transpose = 0;
};

enum Articulation { ARTICULATION_NORMAL, ARTICULATION_LEGATO, ARTICULATION_STACCATO };

// start and length are ticks from the pattern's start. A chord holds several pitches, and a drum
// hit holds its key as its only pitch.
struct PatternNote {
    uint32_t start = 0;
    uint32_t length = 0;
    std::vector<int> pitches;
    int velocityChange = 0;
    Articulation articulation = ARTICULATION_NORMAL;
    bool tremolo = false;
};

// lengthTicks is the written length, rests included. placeReference advances by this, so a
// trailing rest still takes up its time.
struct Pattern {
    bool drums = false;
    uint32_t lengthTicks = 0;
    std::vector<PatternNote> notes;
};

// end is the tick of the note off. Both times count from the section start until buildEvents adds
// the section's place in the song.
struct PlacedNote {
    uint32_t start;
    uint32_t end;
    int channel; // 1-16
    int pitch;
    int velocity;
};

// word is already a finished stream event word, built by shortMessage.
struct PlacedControl {
    uint32_t tick;
    uint32_t word;
};

// lengthTicks is fixed by the header's bar count, not by what the tracks play.
struct Section {
    uint32_t lengthTicks = 0;
    double tempo = 0.0; // 0: the tempo runs on unchanged
    std::vector<PlacedNote> notes;
    std::vector<PlacedControl> controls;
};

struct Token {
    std::string text;
    int line;
};

struct SourceLine {
    int number;
    std::vector<std::string> tokens;
};

// Parse state plus the song's defaults. line is the source line that fail reports, and error keeps
// the first failure.
struct SongSource {
    std::string name;
    int line = 0;
    std::string error;
    double tempo = 120.0;
    // Ticks per quarter note: barTicks treats division * 4 as a whole note, and tempoEvent counts
    // quarters per minute.
    uint32_t division = 96;
    int meterBeats = 4;
    int meterUnit = 4;
    uint32_t maxBufferSize = 4096;
    bool packed = false;
    std::vector<Track> tracks;
    std::map<std::string, Pattern> patterns;
    std::map<std::string, Section> sections;
    std::vector<std::string> form;
};

// Formats "source:line: message" into src.error and returns false, so callers can fail in one
// statement.
bool fail(SongSource& src, const std::string& what) {
    std::ostringstream out;
    out << src.name << ":" << src.line << ": " << what;
    src.error = out.str();
    return false;
}

// Example: division 96 in 6/8 gives 96*4*6/8 = 288 ticks, and in 4/4 it gives 384. The meter check
// keeps this division exact.
uint32_t barTicks(const SongSource& src) {
    return src.division * 4 * static_cast<uint32_t>(src.meterBeats) /
           static_cast<uint32_t>(src.meterUnit);
}

// The status goes in the low byte, data1 in the next byte, data2 in the third and the event type
// in the top byte. Note on, channel 1, key 60, velocity 100 gives low 24 bits 0x643C90.
uint32_t shortMessage(int status, int data1, int data2) {
    return (MEVT_SHORTMSG << 24) | static_cast<uint32_t>(status) |
           static_cast<uint32_t>(data1) << 8 | static_cast<uint32_t>(data2) << 16;
}

// Microseconds per quarter note, rounded: 120 gives 500000. Tempos are limited to 30-300, so the
// value stays at most 2000000 and fits the 24 bits below the type byte.
uint32_t tempoEvent(double quartersPerMinute) {
    const auto micros = static_cast<uint32_t>(std::lround(60000000.0 / quartersPerMinute));
    return (MEVT_TEMPO << 24) | micros;
}

// Splits a line into words; a word that starts with '#' starts a comment (a sharp inside a
// note such as C#4 does not).
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        // word[0] is always present because >> never yields an empty word. "#" or "#rest" ends the
        // line, but "C#4" does not.
        if (word[0] == '#') {
            break;
        }
        words.push_back(word);
    }
    return words;
}

// stol throws on text that is not a number or does not fit in a long, and the catch turns this
// into a message. The used check rejects trailing characters such as "12x". value is left
// unchanged whenever this fails.
bool parseNumber(SongSource& src, const std::string& text, int low, int high, int& value) {
    if (text.empty()) {
        return fail(src, "missing number");
    }
    size_t used = 0;
    long parsed = 0;
    try {
        parsed = std::stol(text, &used);
    } catch (...) {
        return fail(src, "not a number: " + text);
    }
    if (used != text.size() || parsed < low || parsed > high) {
        return fail(src, "number out of range " + std::to_string(low) + ".." +
                             std::to_string(high) + ": " + text);
    }
    value = static_cast<int>(parsed);
    return true;
}

// The end-pointer checks reject empty text and trailing characters. The negated range test also
// rejects NaN, since every comparison with NaN is false.
bool parseTempo(SongSource& src, const std::string& text, double& tempo) {
    char* end = nullptr;
    tempo = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !(tempo >= 30.0 && tempo <= 300.0)) {
        return fail(src, "tempo must be 30-300 quarter notes per minute: " + text);
    }
    return true;
}

bool validName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

// Returns a pointer into src.tracks. A later push_back may move the track, so callers use the
// pointer straight away.
const Track* findTrack(const SongSource& src, const std::string& name) {
    for (const Track& track : src.tracks) {
        if (track.name == name) {
            return &track;
        }
    }
    return nullptr;
}

// Returns -1 for an unknown name, so the caller can try reading the word as a key number instead.
int drumKey(const std::string& name) {
    for (const DrumName& drum : DRUM_NAMES) {
        if (name == drum.name) {
            return drum.key;
        }
    }
    return -1;
}

// ---- header lines

bool parseTrack(SongSource& src, const std::vector<std::string>& words) {
    if (words.size() < 2 || !validName(words[1])) {
        return fail(src, "track needs a name");
    }
    if (findTrack(src, words[1]) != nullptr) {
        return fail(src, "track defined twice: " + words[1]);
    }
    Track track;
    track.name = words[1];
    // After "track NAME" the words come in setting/value pairs, so the total count is even: "track
    // bass channel 2 program 33" has six words.
    if (words.size() % 2 != 0) {
        return fail(src, "track settings come in pairs: setting value");
    }
    for (size_t i = 2; i < words.size(); i += 2) {
        const std::string& key = words[i];
        const std::string& value = words[i + 1];
        bool ok = true;
        if (key == "channel") {
            ok = parseNumber(src, value, 1, 16, track.channel);
        } else if (key == "program") {
            ok = parseNumber(src, value, 0, 127, track.program);
        } else if (key == "volume") {
            ok = parseNumber(src, value, 0, 127, track.volume);
        } else if (key == "pan") {
            ok = parseNumber(src, value, 0, 127, track.pan);
        } else if (key == "reverb") {
            ok = parseNumber(src, value, 0, 127, track.reverb);
        } else if (key == "chorus") {
            ok = parseNumber(src, value, 0, 127, track.chorus);
        } else if (key == "velocity") {
            ok = parseNumber(src, value, 1, 127, track.velocity);
        } else if (key == "gate") {
            ok = parseNumber(src, value, 1, 100, track.gate);
        } else if (key == "transpose") {
            ok = parseNumber(src, value, -48, 48, track.transpose);
        } else {
            return fail(src, "unknown track setting: " + key);
        }
        if (!ok) {
            return false;
        }
    }
    // This runs after all settings are read, so the final channel is the one compared.
    for (const Track& other : src.tracks) {
        if (other.channel == track.channel) {
            return fail(src, "channel " + std::to_string(track.channel) + " already belongs to " +
                                 other.name);
        }
    }
    src.tracks.push_back(track);
    return true;
}

bool parseHeaderLine(SongSource& src, const std::vector<std::string>& words) {
    const std::string& key = words[0];
    // A title line is accepted with any words and ignored.
    if (key == "title") {
        return true;
    }
    if (key == "track") {
        return parseTrack(src, words);
    }
    // Example: "form intro verse*2 chorus" appends intro, verse, verse, chorus. Further form lines
    // append to the list, and each named section must already be defined.
    if (key == "form") {
        for (size_t i = 1; i < words.size(); ++i) {
            const std::string& word = words[i];
            const size_t star = word.find('*');
            int repeats = 1;
            if (star != std::string::npos &&
                !parseNumber(src, word.substr(star + 1), 1, 64, repeats)) {
                return false;
            }
            // With no star, substr(0, npos) takes the whole word.
            const std::string name = word.substr(0, star);
            if (src.sections.count(name) == 0) {
                return fail(src, "form names an unknown section: " + name);
            }
            for (int r = 0; r < repeats; ++r) {
                src.form.push_back(name);
            }
        }
        return true;
    }
    // Every remaining key takes exactly one value.
    if (words.size() != 2) {
        return fail(src, "unknown line or wrong number of values: " + key);
    }
    const std::string& value = words[1];
    int number = 0;
    if (key == "tempo") {
        return parseTempo(src, value, src.tempo);
    }
    if (key == "division") {
        if (!parseNumber(src, value, 24, 960, number)) {
            return false;
        }
        src.division = static_cast<uint32_t>(number);
        return true;
    }
    if (key == "buffer") {
        if (!parseNumber(src, value, 48, 65536, number)) {
            return false;
        }
        src.maxBufferSize = static_cast<uint32_t>(number);
        return true;
    }
    if (key == "packed") {
        if (value != "yes" && value != "no") {
            return fail(src, "packed is yes or no");
        }
        src.packed = value == "yes";
        return true;
    }
    if (key == "meter") {
        const size_t slash = value.find('/');
        if (slash == std::string::npos ||
            !parseNumber(src, value.substr(0, slash), 1, 16, src.meterBeats) ||
            !parseNumber(src, value.substr(slash + 1), 1, 16, src.meterUnit)) {
            return fail(src, "meter is beats/unit, e.g. 4/4 or 6/8");
        }
        // The unit must divide a whole note's ticks so that barTicks is exact. Division 96 gives
        // 384, so a unit of 16 (24 ticks) passes and a unit of 5 is rejected.
        if ((src.division * 4) % static_cast<uint32_t>(src.meterUnit) != 0) {
            return fail(src, "the meter's unit does not divide the time division");
        }
        return true;
    }
    return fail(src, "unknown line: " + key);
}

// ---- patterns

bool stepTicksOfGrid(SongSource& src, const std::vector<std::string>& words, uint32_t& stepTicks) {
    int grid = 0;
    if (words.size() != 4 || words[2] != "grid" || !parseNumber(src, words[3], 1, 192, grid)) {
        return fail(src, words[0] + " NAME grid STEPS-PER-WHOLE-NOTE");
    }
    if ((src.division * 4) % static_cast<uint32_t>(grid) != 0) {
        return fail(src, "grid " + words[3] + " does not divide the time division");
    }
    stepTicks = src.division * 4 / static_cast<uint32_t>(grid);
    return true;
}

// position counts from the pattern's start, so bar checks assume the pattern is placed on a bar
// line, using the meter in force at this line.
bool checkBarLine(SongSource& src, uint32_t position) {
    if (position % barTicks(src) != 0) {
        return fail(src, "bar line '|' falls inside a bar (step position off by " +
                             std::to_string(position % barTicks(src)) + " ticks)");
    }
    return true;
}

// Reads one pitch such as C4, F#3 or Bb5 at text[pos]; middle C is C4 = 60.
bool parsePitch(const std::string& text, size_t& pos, int& pitch) {
    // Pitch classes of A..G with C = 0. Examples: F#3 = 4*12 + 6 = 54, and Bb5 = 6*12 + 10 = 82.
    // The octave is a single digit; Cb0 (-1) and G#9 (128) fail the range check.
    static const int classOfLetter[] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    if (pos >= text.size() || text[pos] < 'A' || text[pos] > 'G') {
        return false;
    }
    int value = classOfLetter[text[pos] - 'A'];
    ++pos;
    if (pos < text.size() && text[pos] == '#') {
        ++value;
        ++pos;
    } else if (pos < text.size() && text[pos] == 'b') {
        --value;
        ++pos;
    }
    if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) {
        return false;
    }
    const int octave = text[pos] - '0';
    ++pos;
    pitch = (octave + 1) * 12 + value;
    return pitch >= 0 && pitch <= 127;
}

// A note token: a rest '.', a pitch, or pitches joined by '+' (a chord), followed by any of
// *N (N steps long), ! (accent), ? (soft), ~ (legato: full length), ' (staccato),
// % (tremolo: struck again on every step).
bool parseNoteToken(SongSource& src, const std::string& text, uint32_t stepTicks, PatternNote& note,
                    bool& rest) {
    size_t pos = 0;
    rest = false;
    note = PatternNote{};
    // Tokens come from splitWords, so text is never empty.
    if (text[0] == '.') {
        rest = true;
        pos = 1;
    } else {
        // Reads chords such as "C4+E4+G4" one pitch at a time, continuing after each '+'.
        for (;;) {
            int pitch = 0;
            if (!parsePitch(text, pos, pitch)) {
                return fail(src, "bad note: " + text);
            }
            note.pitches.push_back(pitch);
            if (pos < text.size() && text[pos] == '+') {
                ++pos;
                continue;
            }
            break;
        }
    }
    uint32_t steps = 1;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c == '*') {
            // The count runs to the first non-digit or to the end of the token. A bare "*" gives
            // an empty count, which parseNumber reports as a missing number.
            const size_t digits = text.find_first_not_of("0123456789", pos);
            const std::string count = text.substr(pos, digits - pos);
            int value = 0;
            if (!parseNumber(src, count, 1, 4096, value)) {
                return false;
            }
            steps = static_cast<uint32_t>(value);
            pos = digits == std::string::npos ? text.size() : digits;
        } else if (c == '!' && !rest) {
            note.velocityChange += ACCENT;
        } else if (c == '?' && !rest) {
            note.velocityChange += SOFT;
        } else if (c == '~' && !rest) {
            note.articulation = ARTICULATION_LEGATO;
        } else if (c == '\'' && !rest) {
            note.articulation = ARTICULATION_STACCATO;
        } else if (c == '%' && !rest) {
            note.tremolo = true;
        } else {
            return fail(src, "bad mark '" + std::string(1, c) + "' in " + text);
        }
    }
    // Example: a 24-tick step with "*3" gives 72 ticks. Length is always a whole number of steps,
    // which addTremolo relies on.
    note.length = steps * stepTicks;
    return true;
}

// Cuts the note into one stroke per step: a 72-tick note on 24-tick steps gives strokes at 0, 24
// and 48, with the middle stroke lighter. Each stroke keeps the note's articulation, so the gate
// applies to every stroke.
void addTremolo(const PatternNote& note, uint32_t stepTicks, Pattern& pattern) {
    for (uint32_t at = 0; at < note.length; at += stepTicks) {
        PatternNote stroke = note;
        stroke.start = note.start + at;
        stroke.length = stepTicks;
        if ((at / stepTicks) % 2 == 1) {
            stroke.velocityChange += TREMOLO_UPSTROKE;
        }
        pattern.notes.push_back(stroke);
    }
}

// Parses note tokens from pos until the end or, inside a group, until its ")*N".
bool parseNoteSequence(SongSource& src, const std::vector<Token>& tokens, size_t& pos,
                       uint32_t stepTicks, Pattern& pattern, bool inGroup, int& groupRepeats) {
    // pattern.lengthTicks is the running cursor at which each token starts. A '(' recurses, and
    // the nested call returns at its ')'.
    while (pos < tokens.size()) {
        const Token& token = tokens[pos++];
        src.line = token.line;
        const std::string& text = token.text;
        // The group's notes are parsed once, then copied repeats-1 times, each copy shifted by the
        // group's length. A 96-tick group with *3 gains copies at +96 and +192, and the cursor
        // ends 288 ticks after the group's start. Inner groups are already expanded when the outer
        // group copies them.
        if (text == "(") {
            const size_t firstNote = pattern.notes.size();
            const uint32_t groupStart = pattern.lengthTicks;
            int repeats = 1;
            if (!parseNoteSequence(src, tokens, pos, stepTicks, pattern, true, repeats)) {
                return false;
            }
            const uint32_t groupLength = pattern.lengthTicks - groupStart;
            const size_t lastNote = pattern.notes.size();
            for (int r = 1; r < repeats; ++r) {
                for (size_t i = firstNote; i < lastNote; ++i) {
                    PatternNote copy = pattern.notes[i];
                    copy.start += groupLength * static_cast<uint32_t>(r);
                    pattern.notes.push_back(copy);
                }
            }
            pattern.lengthTicks = groupStart + groupLength * static_cast<uint32_t>(repeats);
        } else if (text[0] == ')') {
            if (!inGroup) {
                return fail(src, "')' without '('");
            }
            // Passed back through the reference: ")" means 1 and ")*4" means 4.
            groupRepeats = 1;
            if (text.size() > 1) {
                if (text[1] != '*') {
                    return fail(src, "a group ends with ')' or ')*N'");
                }
                if (!parseNumber(src, text.substr(2), 1, 256, groupRepeats)) {
                    return false;
                }
            }
            return true;
        } else if (text == "|") {
            if (!checkBarLine(src, pattern.lengthTicks)) {
                return false;
            }
        } else {
            PatternNote note;
            bool rest = false;
            if (!parseNoteToken(src, text, stepTicks, note, rest)) {
                return false;
            }
            // A rest only advances the cursor.
            note.start = pattern.lengthTicks;
            pattern.lengthTicks += note.length;
            if (!rest && !note.tremolo) {
                pattern.notes.push_back(note);
            }
            if (!rest && note.tremolo) {
                addTremolo(note, stepTicks, pattern);
            }
        }
    }
    // Running out of tokens inside a group means the '(' was never closed.
    if (inGroup) {
        return fail(src, "'(' without ')'");
    }
    return true;
}

// Tokens from all body lines are joined into one stream, so a group can span lines. Each token
// keeps its line number for error messages.
bool parseMelodicPattern(SongSource& src, const std::vector<SourceLine>& body, uint32_t stepTicks,
                         Pattern& pattern) {
    std::vector<Token> tokens;
    for (const SourceLine& line : body) {
        for (const std::string& word : line.tokens) {
            tokens.push_back({word, line.number});
        }
    }
    size_t pos = 0;
    // The top-level call ends only at the end of the tokens, never at ')', so its repeat count is
    // not read.
    int unused = 1;
    return parseNoteSequence(src, tokens, pos, stepTicks, pattern, false, unused);
}

// Drum rows: a drum name (or key number) and one character per step:
// X accent, x hit, o ghost, . or - nothing; '|' checks a bar line, spaces are ignored.
bool parseDrumPattern(SongSource& src, const std::vector<SourceLine>& body, uint32_t stepTicks,
                      Pattern& pattern) {
    pattern.drums = true;
    bool first = true;
    for (const SourceLine& line : body) {
        src.line = line.number;
        // Every source line has at least one word, so tokens[0] exists.
        int key = drumKey(line.tokens[0]);
        // A word that is not a drum name is read as a key number from 27 to 87. If that also
        // fails, the message is replaced by "unknown drum".
        if (key < 0 && !parseNumber(src, line.tokens[0], 27, 87, key)) {
            return fail(src, "unknown drum: " + line.tokens[0]);
        }
        uint32_t position = 0;
        for (size_t w = 1; w < line.tokens.size(); ++w) {
            // All words after the drum name are read as one run of steps, so "x... x..." and
            // "x...x..." are the same row.
            for (const char c : line.tokens[w]) {
                if (c == '|') {
                    if (!checkBarLine(src, position)) {
                        return false;
                    }
                    continue;
                }
                PatternNote hit;
                hit.start = position;
                hit.length = stepTicks;
                hit.pitches.push_back(key);
                if (c == 'X') {
                    hit.velocityChange = DRUM_ACCENT;
                } else if (c == 'o') {
                    hit.velocityChange = DRUM_GHOST;
                } else if (c != 'x' && c != '.' && c != '-') {
                    return fail(src, "bad drum step '" + std::string(1, c) + "'");
                }
                if (c == 'X' || c == 'x' || c == 'o') {
                    pattern.notes.push_back(hit);
                }
                // '.', '-' and hits each take one step; '|' takes none.
                position += stepTicks;
            }
        }
        // The first row sets the pattern's length, and every later row must span the same number
        // of ticks.
        if (first) {
            pattern.lengthTicks = position;
            first = false;
        } else if (position != pattern.lengthTicks) {
            return fail(src, "drum rows differ in length");
        }
    }
    // Merges the rows into time order; hits on the same step keep their row order.
    std::stable_sort(pattern.notes.begin(), pattern.notes.end(),
                     [](const PatternNote& a, const PatternNote& b) { return a.start < b.start; });
    // A body with no rows leaves first true, and this is reported as an empty pattern.
    return !first || fail(src, "empty drum pattern");
}

bool parsePatternBlock(SongSource& src, const std::vector<std::string>& header,
                       const std::vector<SourceLine>& body) {
    // The body parsers move src.line onto body lines, so the header's line is kept to restore it
    // for the empty-pattern check.
    const int headerLine = src.line;
    uint32_t stepTicks = 0;
    if (!stepTicksOfGrid(src, header, stepTicks)) {
        return false;
    }
    const std::string& name = header[1];
    // "rest" is reserved because placeReference reads it as bars of silence.
    if (!validName(name) || name == "rest") {
        return fail(src, "bad pattern name: " + name);
    }
    if (src.patterns.count(name) != 0) {
        return fail(src, "pattern defined twice: " + name);
    }
    Pattern pattern;
    const bool ok = header[0] == "drums" ? parseDrumPattern(src, body, stepTicks, pattern)
                                         : parseMelodicPattern(src, body, stepTicks, pattern);
    if (!ok) {
        return false;
    }
    src.line = headerLine;
    if (pattern.lengthTicks == 0) {
        return fail(src, "empty pattern: " + name);
    }
    src.patterns[name] = pattern;
    return true;
}

// ---- sections

// How long a note sounds of its written length, by the track's gate and the note's marks.
uint32_t soundingLength(const Track& track, const PatternNote& note) {
    // Example with length 96 and gate 90: normal gives 8640/100 = 86 ticks, staccato gives 43, and
    // legato keeps 96. The floor of 1 tick keeps each note off after its note on.
    uint32_t length = note.length;
    if (note.articulation == ARTICULATION_NORMAL) {
        length = note.length * static_cast<uint32_t>(track.gate) / 100;
    } else if (note.articulation == ARTICULATION_STACCATO) {
        length = note.length * static_cast<uint32_t>(track.gate) / 200;
    }
    return std::max<uint32_t>(length, 1);
}

bool placePattern(SongSource& src, const Track& track, const Pattern& pattern, int transpose,
                  uint32_t at, Section& section) {
    const bool drumTrack = track.channel == DRUM_CHANNEL;
    if (pattern.drums != drumTrack) {
        return fail(src, drumTrack ? "the drum channel plays drum patterns only"
                                   : "drum patterns play on channel 10 only");
    }
    if (pattern.drums && transpose != 0) {
        return fail(src, "drum patterns cannot be transposed");
    }
    for (const PatternNote& note : pattern.notes) {
        // The track's base velocity plus the note's marks, clamped: 120 plus an accent of 16 gives
        // 127, not 136.
        const int velocity = std::clamp(track.velocity + note.velocityChange, 1, 127);
        for (const int written : note.pitches) {
            // Drum keys stay as written. Melodic notes add both transpositions: C4 (60) with +12
            // in the reference and -24 on the track gives 48.
            const int pitch = pattern.drums ? written : written + transpose + track.transpose;
            if (pitch < 0 || pitch > 127) {
                return fail(src, "transposed note leaves the MIDI range");
            }
            const uint32_t start = at + note.start;
            section.notes.push_back(
                {start, start + soundingLength(track, note), track.channel, pitch, velocity});
        }
    }
    return true;
}

// One reference on a section line: @N (program change), rest[*N] (N bars of silence) or
// PATTERN[*N][+T|-T] (the pattern N times, transposed by T semitones).
bool placeReference(SongSource& src, const Track& track, const std::string& word,
                    uint32_t& position, Section& section) {
    // "@N" sends a program change at the track's current position and takes no time.
    if (word[0] == '@') {
        int program = 0;
        if (!parseNumber(src, word.substr(1), 0, 127, program)) {
            return false;
        }
        section.controls.push_back(
            {position, shortMessage(PROGRAM_CHANGE | (track.channel - 1), program, 0)});
        return true;
    }
    // Example: "riff*2-5" gives name riff, 2 repeats and a transposition of -5. '+' and '-' read a
    // magnitude from 0 to 48 and '-' negates it. A later mark of the same kind replaces an earlier
    // one.
    const size_t nameEnd = word.find_first_of("*+-");
    const std::string name = word.substr(0, nameEnd);
    int repeats = 1;
    int transpose = 0;
    size_t pos = nameEnd;
    while (pos != std::string::npos && pos < word.size()) {
        const char mark = word[pos];
        const size_t next = word.find_first_of("*+-", pos + 1);
        // The value runs to the next mark, or to the end of the word when there is none.
        const std::string value =
            word.substr(pos + 1, next == std::string::npos ? next : next - pos - 1);
        if (mark == '*' && !parseNumber(src, value, 1, 256, repeats)) {
            return false;
        }
        if (mark != '*' && !parseNumber(src, value, 0, 48, transpose)) {
            return false;
        }
        if (mark == '-') {
            transpose = -transpose;
        }
        pos = next;
    }
    // Rests count whole bars of the current meter: in 4/4 at division 96, "rest*2" advances 768
    // ticks. Any transposition on a rest is ignored.
    if (name == "rest") {
        position += barTicks(src) * static_cast<uint32_t>(repeats);
        return true;
    }
    const auto found = src.patterns.find(name);
    if (found == src.patterns.end()) {
        return fail(src, "unknown pattern: " + name);
    }
    // Repeats are laid end to end, each advancing by the pattern's written length.
    for (int r = 0; r < repeats; ++r) {
        if (!placePattern(src, track, found->second, transpose, position, section)) {
            return false;
        }
        position += found->second.lengthTicks;
    }
    return true;
}

bool parseSectionBlock(SongSource& src, const std::vector<std::string>& header,
                       const std::vector<SourceLine>& body) {
    int bars = 0;
    // The header is either "section NAME bars N" or "section NAME bars N tempo BPM".
    if ((header.size() != 4 && header.size() != 6) || header[2] != "bars" ||
        !parseNumber(src, header[3], 1, 256, bars)) {
        return fail(src, "section NAME bars N [tempo BPM]");
    }
    const std::string& name = header[1];
    if (!validName(name) || src.sections.count(name) != 0) {
        return fail(src, "bad or repeated section name: " + name);
    }
    Section section;
    // Tracks may stop early and leave silence, but none may run past this length.
    section.lengthTicks = barTicks(src) * static_cast<uint32_t>(bars);
    if (header.size() == 6) {
        if (header[4] != "tempo") {
            return fail(src, "section NAME bars N [tempo BPM]");
        }
        if (!parseTempo(src, header[5], section.tempo)) {
            return false;
        }
    }
    // A track may appear at most once per section; tracks left out are silent in it.
    std::vector<std::string> seen;
    for (const SourceLine& line : body) {
        src.line = line.number;
        const Track* track = findTrack(src, line.tokens[0]);
        if (track == nullptr) {
            return fail(src, "unknown track: " + line.tokens[0]);
        }
        if (std::find(seen.begin(), seen.end(), track->name) != seen.end()) {
            return fail(src, "track appears twice in the section: " + track->name);
        }
        seen.push_back(track->name);
        // Each track line starts at the section's beginning.
        uint32_t position = 0;
        for (size_t w = 1; w < line.tokens.size(); ++w) {
            if (!placeReference(src, *track, line.tokens[w], position, section)) {
                return false;
            }
        }
        if (position > section.lengthTicks) {
            return fail(src, "track " + track->name + " runs " +
                                 std::to_string(position - section.lengthTicks) +
                                 " ticks past the end of section " + name);
        }
    }
    src.sections[name] = section;
    return true;
}

// ---- the whole text

bool parseSource(SongSource& src, const std::string& text) {
    // number counts every raw line, blanks and comments included, so errors cite real line
    // numbers.
    std::vector<SourceLine> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        std::vector<std::string> words = splitWords(raw);
        if (!words.empty()) {
            lines.push_back({number, words});
        }
    }
    // Header lines take effect in order as they are met. This is why names must be defined before
    // they are used.
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string>& words = lines[i].tokens;
        src.line = lines[i].number;
        const std::string& key = words[0];
        if (key != "pattern" && key != "drums" && key != "section") {
            if (!parseHeaderLine(src, words)) {
                return false;
            }
            continue;
        }
        std::vector<SourceLine> body;
        size_t j = i + 1;
        // The body is every line up to the next line whose first word is "end". Blocks do not
        // nest, and further words on the end line are ignored.
        while (j < lines.size() && lines[j].tokens[0] != "end") {
            body.push_back(lines[j]);
            ++j;
        }
        if (j == lines.size()) {
            return fail(src, key + " without end");
        }
        if (words.size() < 2) {
            return fail(src, key + " needs a name");
        }
        const bool ok = key == "section" ? parseSectionBlock(src, words, body)
                                         : parsePatternBlock(src, words, body);
        if (!ok) {
            return false;
        }
        // Jumps to the "end" line, so the loop's ++i resumes just after it.
        i = j;
    }
    // Whole-song checks report the text's last line.
    src.line = number;
    if (src.form.empty()) {
        return fail(src, "no form: nothing to play");
    }
    if (src.tracks.empty()) {
        return fail(src, "no tracks");
    }
    // The form only names sections that were checked to exist, so this lookup adds nothing. The
    // opening tempo comes from the tempo line, which the set-up emits at tick 0.
    if (src.sections[src.form.front()].tempo != 0.0) {
        return fail(src, "the first section of the form plays at the song's own tempo");
    }
    return true;
}

// Two notes on the same key of one channel cannot overlap: a repeated key ends the note
// before it, and a second note struck at the same instant is dropped.
std::vector<PlacedNote> separateRepeatedKeys(std::vector<PlacedNote> notes) {
    // Groups the notes by channel and key, ordered by start. The stable sort keeps placement order
    // among equal notes.
    std::stable_sort(notes.begin(), notes.end(), [](const PlacedNote& a, const PlacedNote& b) {
        if (a.channel != b.channel) {
            return a.channel < b.channel;
        }
        if (a.pitch != b.pitch) {
            return a.pitch < b.pitch;
        }
        return a.start < b.start;
    });
    std::vector<PlacedNote> kept;
    for (const PlacedNote& note : notes) {
        if (!kept.empty() && kept.back().channel == note.channel &&
            kept.back().pitch == note.pitch) {
            PlacedNote& before = kept.back();
            // Two strikes at the same instant become one note with the louder velocity and the
            // later end.
            if (before.start == note.start) {
                before.velocity = std::max(before.velocity, note.velocity);
                before.end = std::max(before.end, note.end);
                continue;
            }
            // An earlier note still sounding is cut at the next start: a note from 0 to 100
            // followed by one at 96 now ends at 96. Notes that do not overlap are unchanged.
            before.end = std::min(before.end, note.start);
        }
        kept.push_back(note);
    }
    return kept;
}

// Events at one tick go: notes off, tempo, controllers and programs, notes on.
enum EventOrder { ORDER_NOTE_OFF, ORDER_TEMPO, ORDER_CONTROL, ORDER_NOTE_ON };

// sequence is the insertion index. It breaks ties, so the sort is deterministic and equal events
// keep the order they were added in.
struct OrderedEvent {
    uint32_t tick;
    EventOrder order;
    size_t sequence;
    uint32_t word;
};

void addEvent(std::vector<OrderedEvent>& events, uint32_t tick, EventOrder order, uint32_t word) {
    // events.size() before the push gives each event a unique, increasing sequence.
    events.push_back({tick, order, events.size(), word});
}

// The set-up at the very start of the stream. A loop comes back to it, so every pass starts
// with the same instruments, levels and tempo whatever the previous pass left behind.
void addSetUp(const SongSource& src, std::vector<OrderedEvent>& events) {
    // Everything here sits at tick 0 and keeps this order through sequence. Each channel's
    // controller reset comes before its program, volume, pan and effects, so the reset does not
    // wipe them.
    addEvent(events, 0, ORDER_TEMPO, tempoEvent(src.tempo));
    for (const Track& track : src.tracks) {
        const int channel = track.channel - 1;
        const int control = CONTROL_CHANGE | channel;
        addEvent(events, 0, ORDER_CONTROL, shortMessage(control, CC_RESET_ALL_CONTROLLERS, 0));
        addEvent(events, 0, ORDER_CONTROL,
                 shortMessage(PROGRAM_CHANGE | channel, track.program, 0));
        addEvent(events, 0, ORDER_CONTROL, shortMessage(control, CC_VOLUME, track.volume));
        addEvent(events, 0, ORDER_CONTROL, shortMessage(control, CC_PAN, track.pan));
        addEvent(events, 0, ORDER_CONTROL, shortMessage(control, CC_REVERB, track.reverb));
        addEvent(events, 0, ORDER_CONTROL, shortMessage(control, CC_CHORUS, track.chorus));
    }
}

// at is the tick where the current section starts in the whole song.
void buildEvents(const SongSource& src, CompiledSong& song) {
    std::vector<OrderedEvent> events;
    addSetUp(src, events);
    std::vector<PlacedNote> notes;
    uint32_t at = 0;
    double tempo = src.tempo;
    for (const std::string& name : src.form) {
        const Section& section = src.sections.at(name);
        // A section's tempo carries into the following sections until another one sets a tempo.
        // The last value is restated at the loop point.
        if (section.tempo != 0.0) {
            tempo = section.tempo;
            addEvent(events, at, ORDER_TEMPO, tempoEvent(tempo));
        }
        for (const PlacedControl& control : section.controls) {
            addEvent(events, at + control.tick, ORDER_CONTROL, control.word);
        }
        for (PlacedNote note : section.notes) {
            note.start += at;
            // Note ends are held within their own section's span.
            note.end = std::min(note.end + at, at + section.lengthTicks);
            notes.push_back(note);
        }
        at += section.lengthTicks;
    }
    for (const PlacedNote& note : separateRepeatedKeys(notes)) {
        const int channel = note.channel - 1;
        addEvent(events, note.start, ORDER_NOTE_ON,
                 shortMessage(NOTE_ON | channel, note.pitch, note.velocity));
        // Note offs sort before note ons at the same tick, so a key that ends where it is struck
        // again is released first.
        addEvent(events, note.end, ORDER_NOTE_OFF, shortMessage(NOTE_OFF | channel, note.pitch, 0));
    }
    // The loop point: the tempo restated at the end of the last bar, so the last pass keeps
    // its full length however early its last note ends.
    addEvent(events, at, ORDER_TEMPO, tempoEvent(tempo));
    // Sorted by tick, then by EventOrder, then by insertion order.
    std::sort(events.begin(), events.end(), [](const OrderedEvent& a, const OrderedEvent& b) {
        if (a.tick != b.tick) {
            return a.tick < b.tick;
        }
        if (a.order != b.order) {
            return a.order < b.order;
        }
        return a.sequence < b.sequence;
    });
    song.events.clear();
    for (const OrderedEvent& event : events) {
        song.events.push_back({event.tick, event.word});
    }
    song.lengthTicks = at;
}

// Sums the time between events, starting at 500000 microseconds per quarter (120 per minute) until
// a tempo event. Example: 384 ticks at division 96 and 500000 give 4 quarters × 0.5 s = 2 s. The
// closing tempo event makes the total reach the song's full length.
double playingSeconds(const CompiledSong& song) {
    double seconds = 0.0;
    uint32_t tick = 0;
    uint32_t micros = 500000;
    for (const SongEvent& event : song.events) {
        seconds += static_cast<double>(event.tick - tick) * micros / song.timeDivision / 1e6;
        tick = event.tick;
        // Tempo events are found by their top byte, and their low 24 bits give microseconds per
        // quarter.
        if (event.word >> 24 == MEVT_TEMPO) {
            micros = event.word & 0xFFFFFF;
        }
    }
    return seconds;
}

} // namespace

// song is reset only after parsing succeeds, so a failure leaves it untouched and puts the message
// in error.
bool compileSongText(const std::string& text, const std::string& sourceName, CompiledSong& song,
                     std::string& error) {
    SongSource src;
    src.name = sourceName;
    if (!parseSource(src, text)) {
        error = src.error;
        return false;
    }
    song = CompiledSong{};
    song.timeDivision = src.division;
    song.maxBufferSize = src.maxBufferSize;
    song.packed = src.packed;
    buildEvents(src, song);
    song.seconds = playingSeconds(song);
    return true;
}
