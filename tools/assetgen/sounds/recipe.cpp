/*
 * Parses a text recipe for synthesized sounds and evaluates its value curves. Each line has its
 * comment stripped and is split on whitespace into a LineReader, whose cursor the setting parsers
 * advance token by token. Lines before the first "voice" line set fields of the whole sound; after
 * that, every other line sets fields of the most recent voice. Once all lines are read,
 * parseSoundRecipe checks the required fields and ranges. curveAt then samples a parsed Curve at a
 * time, interpolating either linearly or geometrically.
 */
#include "sounds/recipe.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// Note names as frequencies: "A4" is 440 Hz, "C#5" and "Eb3" are accepted.
bool parseNote(const std::string& token, double& hz) {
    // Offsets are semitones above C, indexed by the letter minus 'A'. For "Eb3": E gives 4 and the
    // flat gives 3, so midi = 12*4+3 = 51 and hz = 440*2^((51-69)/12) ≈ 155.56.
    static const int semitoneOfLetter[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (token.empty() || token[0] < 'A' || token[0] > 'G') {
        return false;
    }
    int semitone = semitoneOfLetter[token[0] - 'A'];
    size_t i = 1;
    if (i < token.size() && (token[i] == '#' || token[i] == 'b')) {
        semitone += token[i] == '#' ? 1 : -1;
        ++i;
    }
    // Exactly one digit must end the token, so only octaves 0 to 9 parse, and "A" or "A10" is
    // rejected.
    if (i + 1 != token.size() || token[i] < '0' || token[i] > '9') {
        return false;
    }
    const int octave = token[i] - '0';
    // MIDI numbering puts A4 at 12*5+9 = 69, which is why 69 maps to 440 Hz.
    const int midi = 12 * (octave + 1) + semitone;
    hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

// Note names are tried first, so any place that takes a number also takes "A4" as 440. strtod must
// use up the whole token; an empty token leaves end at the start and fails.
bool parseNumber(const std::string& token, double& value) {
    if (parseNote(token, value)) {
        return true;
    }
    char* end = nullptr;
    value = std::strtod(token.c_str(), &end);
    return end != token.c_str() && *end == '\0';
}

// tokens[0] is the setting key and next is the cursor over its arguments. Each parser stores its
// message in error before returning false.
struct LineReader {
    std::vector<std::string> tokens;
    size_t next = 1;
    std::string error;

    bool more() const { return next < tokens.size(); }

    bool number(double& value) {
        if (!more() || !parseNumber(tokens[next], value)) {
            error = "expected a number after '" + tokens[0] + "'";
            return false;
        }
        ++next;
        return true;
    }

    bool curve(Curve& curve, bool geometric) {
        curve = Curve{};
        curve.geometric = geometric;
        int timed = 0;
        while (more() && tokens[next].find('=') == std::string::npos) {
            const std::string& token = tokens[next];
            const size_t at = token.find('@');
            double value = 0, time = 0;
            if (!parseNumber(token.substr(0, at), value) ||
                (at != std::string::npos && !parseNumber(token.substr(at + 1), time))) {
                error = "bad curve value '" + token + "'";
                return false;
            }
            timed += at != std::string::npos ? 1 : 0;
            curve.points.emplace_back(time, value);
            ++next;
        }
        if (curve.points.empty()) {
            error = "expected values after '" + tokens[0] + "'";
            return false;
        }
        if (timed != 0 && timed != static_cast<int>(curve.points.size())) {
            error = "either every value of '" + tokens[0] + "' has an @time or none has";
            return false;
        }
        for (size_t i = 1; timed != 0 && i < curve.points.size(); ++i) {
            if (curve.points[i].first < curve.points[i - 1].first) {
                error = "the times of '" + tokens[0] + "' must not go backwards";
                return false;
            }
        }
        // Untimed curves with several points are spread across the sound's duration by curveAt. A
        // single value stays a constant.
        curve.evenlySpread = timed == 0 && curve.points.size() > 1;
        return true;
    }

    // Options written as name=value after the values, such as "q=4".
    bool option(const char* name, double& value) {
        // A missing option is not an error: the function returns true and leaves value as the
        // caller set it. Only the token at the cursor is checked, so options must come in the
        // order the caller asks for them.
        const std::string prefix = std::string(name) + "=";
        if (!more() || tokens[next].rfind(prefix, 0) != 0) {
            return true;
        }
        if (!parseNumber(tokens[next].substr(prefix.size()), value)) {
            error = "bad option '" + tokens[next] + "'";
            return false;
        }
        ++next;
        return true;
    }

    // Called after every line, so any argument that no parser consumed makes the line fail.
    bool done() {
        if (more()) {
            error = "unexpected '" + tokens[next] + "' after '" + tokens[0] + "'";
            return false;
        }
        return true;
    }
};

Curve constant(double value, bool geometric) {
    Curve curve;
    curve.points.emplace_back(0.0, value);
    curve.geometric = geometric;
    return curve;
}

// A new voice starts at a constant 440 Hz pitch (geometric), duty 0.5, and no vibrato, tremolo or
// FM.
VoiceRecipe defaultVoice(const std::string& name) {
    VoiceRecipe voice;
    voice.name = name;
    voice.pitch = constant(440, true);
    voice.duty = constant(0.5, false);
    voice.vibratoDepth = constant(0, false);
    voice.tremoloDepth = constant(0, false);
    voice.fmIndex = constant(0, false);
    return voice;
}

bool parseWave(const std::string& name, Wave& wave) {
    static const std::pair<const char*, Wave> waveNames[] = {
        {"sine", Wave::Sine}, {"triangle", Wave::Triangle}, {"square", Wave::Square},
        {"saw", Wave::Saw},   {"white", Wave::White},       {"noise", Wave::Noise},
    };
    for (const auto& [text, value] : waveNames) {
        if (name == text) {
            wave = value;
            return true;
        }
    }
    return false;
}

bool parseFilter(LineReader& line, FilterRecipe& filter) {
    // The filter is marked on before its curve is parsed. A parse failure aborts the whole recipe,
    // so a half-set filter is never used.
    filter.on = true;
    return line.curve(filter.cutoff, true) && line.option("q", filter.q);
}

// "constant" and "swell" are bare keywords. Anything else is a one-shot envelope that needs
// attack, hold and decay, plus an optional fourth number for decayCurve.
bool parseEnvelope(LineReader& line, VoiceRecipe& voice) {
    if (line.more() && line.tokens[line.next] == "constant") {
        voice.envelope = EnvelopeShape::Constant;
        ++line.next;
        return true;
    }
    if (line.more() && line.tokens[line.next] == "swell") {
        voice.envelope = EnvelopeShape::Swell;
        ++line.next;
        return true;
    }
    voice.envelope = EnvelopeShape::OneShot;
    if (!line.number(voice.attack) || !line.number(voice.hold) || !line.number(voice.decay)) {
        return false;
    }
    if (line.more()) {
        return line.number(voice.decayCurve);
    }
    return true;
}

// Each key consumes only its own arguments. vibrato, tremolo and fm read one number (a rate or
// ratio) before their depth or index curve.
bool parseVoiceLine(LineReader& line, VoiceRecipe& voice) {
    const std::string& key = line.tokens[0];
    double value = 0;
    if (key == "wave") {
        if (!line.more() || !parseWave(line.tokens[line.next], voice.wave)) {
            line.error = "unknown wave";
            return false;
        }
        ++line.next;
        return true;
    }
    if (key == "pitch") {
        return line.curve(voice.pitch, true);
    }
    if (key == "duty") {
        return line.curve(voice.duty, false);
    }
    if (key == "vibrato") {
        return line.number(voice.vibratoRate) && line.curve(voice.vibratoDepth, false);
    }
    if (key == "tremolo") {
        return line.number(voice.tremoloRate) && line.curve(voice.tremoloDepth, false);
    }
    if (key == "fm") {
        return line.number(voice.fmRatio) && line.curve(voice.fmIndex, false);
    }
    if (key == "arpeggio") {
        // The step must be positive, and at least one value must follow it. A new arpeggio line
        // replaces the old list instead of adding to it.
        voice.arpeggio.clear();
        if (!line.number(voice.arpeggioStep)) {
            return false;
        }
        if (voice.arpeggioStep <= 0) {
            line.error = "the arpeggio step must be longer than 0 seconds";
            return false;
        }
        while (line.more()) {
            if (!line.number(value)) {
                return false;
            }
            voice.arpeggio.push_back(value);
        }
        return !voice.arpeggio.empty();
    }
    if (key == "envelope") {
        return parseEnvelope(line, voice);
    }
    if (key == "lowpass") {
        return parseFilter(line, voice.lowpass);
    }
    if (key == "highpass") {
        return parseFilter(line, voice.highpass);
    }
    if (key == "bandpass") {
        return parseFilter(line, voice.bandpass);
    }
    if (key == "drive") {
        return line.number(voice.drive);
    }
    if (key == "gain") {
        return line.number(voice.gainDb);
    }
    if (key == "start") {
        return line.number(voice.start);
    }
    if (key == "seed") {
        if (!line.number(value)) {
            return false;
        }
        voice.seed = static_cast<unsigned>(value);
        return true;
    }
    line.error = "unknown voice setting '" + key + "'";
    return false;
}

// "loop" takes no argument. rate accepts only 22050 or 44100, after truncating the number to an
// int.
bool parseSoundLine(LineReader& line, SoundRecipe& recipe) {
    const std::string& key = line.tokens[0];
    double value = 0;
    if (key == "file") {
        if (!line.more()) {
            line.error = "expected a file name";
            return false;
        }
        recipe.fileName = line.tokens[line.next++];
        return true;
    }
    if (key == "rate") {
        if (!line.number(value)) {
            return false;
        }
        recipe.rate = static_cast<int>(value);
        if (recipe.rate != 22050 && recipe.rate != 44100) {
            line.error = "the rate must be 22050 or 44100";
            return false;
        }
        return true;
    }
    if (key == "length") {
        return line.number(recipe.length);
    }
    if (key == "loudness") {
        return line.number(recipe.loudness);
    }
    if (key == "loop") {
        recipe.loop = true;
        return true;
    }
    if (key == "crossfade") {
        return line.number(recipe.crossfade);
    }
    line.error = "unknown sound setting '" + key + "'";
    return false;
}

// "voice NAME" starts a new voice; "voice NAME like OTHER" starts it as a copy of an earlier one.
bool startVoice(LineReader& line, SoundRecipe& recipe) {
    // The loop does not stop at the first match, so if several earlier voices share the model
    // name, the last of them is copied. The copy gets the new name, and later lines then change
    // only the copy.
    if (!line.more()) {
        line.error = "a voice needs a name";
        return false;
    }
    const std::string name = line.tokens[line.next++];
    VoiceRecipe voice = defaultVoice(name);
    if (line.more()) {
        if (line.tokens[line.next] != "like" || line.next + 1 >= line.tokens.size()) {
            line.error = "expected 'like OTHER' after the voice name";
            return false;
        }
        const std::string& model = line.tokens[line.next + 1];
        line.next += 2;
        bool found = false;
        for (const VoiceRecipe& earlier : recipe.voices) {
            if (earlier.name == model) {
                voice = earlier;
                voice.name = name;
                found = true;
            }
        }
        if (!found) {
            line.error = "no earlier voice named '" + model + "'";
            return false;
        }
    }
    recipe.voices.push_back(voice);
    return true;
}

} // namespace

bool parseSoundRecipe(const std::string& text, SoundRecipe& recipe, std::string& error) {
    // The recipe is reset first, so reusing one object never keeps settings from an earlier parse.
    recipe = SoundRecipe{};
    std::istringstream lines(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(lines, raw)) {
        ++lineNumber;
        // A comment starts with a '#' at the start of a line or after a space; a '#' inside a
        // word is the sharp of a note name ("C#5").
        size_t comment = raw.find('#');
        // For "pitch C#5 # rise", the first '#' follows 'C' and is skipped. The second follows a
        // space and cuts the line there. A '#' in column 0 always starts a comment.
        while (comment != std::string::npos && comment > 0 && raw[comment - 1] != ' ' &&
               raw[comment - 1] != '\t') {
            comment = raw.find('#', comment + 1);
        }
        LineReader line;
        std::istringstream words(raw.substr(0, comment));
        for (std::string word; words >> word;) {
            line.tokens.push_back(word);
        }
        if (line.tokens.empty()) {
            continue;
        }
        bool ok = false;
        // Once any voice exists, every non-voice line goes to the latest voice. Sound-wide
        // settings such as file or rate must therefore come before the first voice line, or they
        // fail as unknown voice settings.
        if (line.tokens[0] == "voice") {
            ok = startVoice(line, recipe);
        } else if (recipe.voices.empty()) {
            ok = parseSoundLine(line, recipe);
        } else {
            ok = parseVoiceLine(line, recipe.voices.back());
        }
        ok = ok && line.done();
        if (!ok) {
            error = "line " + std::to_string(lineNumber) + ": " + line.error;
            return false;
        }
    }
    // These checks run only after all lines are read, so settings may come in any order within
    // their section.
    if (recipe.fileName.empty() || recipe.length <= 0 || recipe.voices.empty()) {
        error = "a recipe needs a file, a length and at least one voice";
        return false;
    }
    // A crossfade is allowed from 0 up to, but not including, the full length.
    if (recipe.crossfade < 0 || recipe.crossfade >= recipe.length) {
        error = "the crossfade must be shorter than the loop";
        return false;
    }
    for (const VoiceRecipe& voice : recipe.voices) {
        // Only attack, hold, decay and start are checked. Curves and other numbers may be
        // negative.
        if (voice.attack < 0 || voice.hold < 0 || voice.decay < 0 || voice.start < 0) {
            error = "voice " + voice.name + ": times cannot be negative";
            return false;
        }
    }
    return true;
}

// Before the first point's time the first value holds, and after the last point's time the last
// value holds. For evenly spread points, point i sits at duration*i/(n-1): with three points and
// duration 2, they sit at 0, 1 and 2.
double curveAt(const Curve& curve, double t, double duration) {
    const auto& points = curve.points;
    if (points.size() == 1) {
        return points[0].second;
    }
    const size_t n = points.size();
    auto timeOf = [&](size_t i) {
        return curve.evenlySpread ? duration * static_cast<double>(i) / static_cast<double>(n - 1)
                                  : points[i].first;
    };
    if (t <= timeOf(0)) {
        return points[0].second;
    }
    for (size_t i = 1; i < n; ++i) {
        const double t1 = timeOf(i);
        if (t <= t1) {
            const double t0 = timeOf(i - 1);
            // When two points share a time, f is 1, so the curve jumps straight to the later
            // value.
            const double f = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0;
            const double a = points[i - 1].second;
            const double b = points[i].second;
            // Geometric blending needs both ends positive, otherwise the value is blended
            // linearly. Halfway from 220 to 440, geometric gives about 311.1 and linear gives 330.
            if (curve.geometric && a > 0 && b > 0) {
                return a * std::pow(b / a, f);
            }
            return a + (b - a) * f;
        }
    }
    return points[n - 1].second;
}
