// The bank source: clips with their keys and events, states with their trees, rules with their conditions.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <optional>

#include "animation/qrt_runtime/chr_image_limits.h"
#include "tools/formats/rcb_clip_encoders.h"
#include "tools/formats/rcb_writer.h"
#include "tools/formats/rcb_writer_text.h"

namespace Tools {

namespace {

using rcb_text::Expr;

// WriteBank puts this many zero bytes ahead of the image, so offsets counted inside the image
// start after them.
constexpr std::uint32_t kBankRecordBytes = 16;
using QV::QRT::kBankVersion;
// The highest slot index, not a count: the number of slots is one more, which is why the variables
// line accepts up to kMaxSlot + 1.
constexpr std::int64_t kMaxSlot = kChrCntlMaxInstVarSlot;
constexpr std::int64_t kMaxPositions = kChrCntlFrameSlots;
using QV::QRT::kMaxBankMotions;
using QV::QRT::kMaxBankStates;
constexpr std::size_t kMaxBankRules = 0xFFFF;
// Counted separately for each motion and each rule, as both own an event list.
constexpr std::size_t kMaxEventsPerOwner = QV::QRT::kMaxEvents;
// WriteEvents stores the parameter count in a single byte, so 255 is the most it can hold.
constexpr std::size_t kMaxParams = 255;
// 1,048,576 frames. The bound also keeps frame numbers well inside the 32-bit integers used for
// keys and for the loops over frames.
constexpr std::int64_t kMaxFramesPerClip = 1 << 20;
constexpr std::size_t kMaxShapesPerMotion = kChrCntlMaxBlendShapes;
constexpr std::uint32_t kMotionRecordPad = QV::QRT::kMotionDataOffset;
// Shares the header byte with the node type. The types run from 0 to 25, so the top bit is free: a
// random node (3) marked single is written as 0x83.
constexpr std::uint8_t kSingleFrameBit = 0x80;

// The parameter record of each node type: its fields in order ('i' a whole number, 'f' a number, 's' a
// variable slot, given one of its own when the source names none).
struct FieldLayout {
    // An empty key marks an unused entry. Used entries must come first, since Count gives the
    // length of that leading run.
    std::string_view key;
    char kind = 'i';
    // Read for 'f' fields alone; a whole number left out of the source is written as 0, and a slot
    // left out is handed out by TreeWriter::Slot.
    float fallback = 0.0f;
};

// Which extra options a node puts on its children. The child names them in its own brackets, but
// they are checked and written according to its parent: weight, min and max as floats, rounding as
// a whole number.
enum class ChildKind : std::uint8_t { None, Weight, Range, Rounding };

// A node's type number is its index in kNodeLayouts, so inserting or reordering entries there
// changes the bytes written for every later type. The fields' order is likewise the order of the
// words in the record.
struct NodeLayout {
    std::string_view name;
    // Such a node takes the name of a motion right after its own name and may have no children;
    // its header ends in a pointer to that motion's record.
    bool clip = false;
    std::array<FieldLayout, 5> fields{};
    ChildKind children = ChildKind::None;
    // Counts the entries with a key. For "blend" that is 1 of the 5, so the empty rest are neither
    // offered as options nor written.
    [[nodiscard]] std::size_t Count() const {
        return static_cast<std::size_t>(
            std::count_if(fields.begin(), fields.end(), [](const FieldLayout& f) { return !f.key.empty(); }));
    }
};

// By type number.
constexpr std::array<NodeLayout, 26> kNodeLayouts = {{
    {"motion", true},
    {"transition", false, {{{"delay", 'f'}, {"duration", 'f'}, {"out"}, {"in"}, {"flags"}}}},
    {"sequence"},
    {"random", false, {{{"slot", 's'}, {"flags"}, {"duration", 'f'}}}, ChildKind::Weight},
    {"reverse"},
    {"varblend", false, {{{"var"}, {"start", 'f'}, {"range", 'f', 1.0f}, {"slot", 's'}}}},
    {"varselect", false, {{{"slot", 's'}, {"var"}, {"continuous"}, {"duration", 'f'}}}, ChildKind::Range},
    {"blend", false, {{{"interp", 'f'}}}},
    {"framerate", false, {{{"factor", 'f', 1.0f}}}, ChildKind::Rounding},
    {"framerange", false, {{{"start", 'f'}, {"end", 'f'}}}},
    {"scalegm", false, {{{"x", 'f', 1.0f}, {"y", 'f', 1.0f}, {"z", 'f', 1.0f}}}},
    {"eventcheck"},
    {"stitch"},
    {"add"},
    {"subtract"},
    {"scale", false, {{{"factor", 'f', 1.0f}}}},
    {"varscale", false, {{{"var"}, {"start", 'f'}, {"range", 'f', 1.0f}}}},
    {"repeat", false, {{{"count"}, {"slot", 's'}, {"min", 'f'}, {"max", 'f'}}}},
    {"overlay"},
    {"varframerate", false, {{{"slot", 's'}, {"var"}, {"continuous"}}}, ChildKind::Rounding},
    {"framerateint", false, {{{"factor", 'f', 1.0f}}}, ChildKind::Rounding},
    {"varblendpose", false, {{{"var"}, {"start", 'f'}, {"range", 'f', 1.0f}, {"slot", 's'}}}},
    {"primary", true, {{{"start", 'f'}, {"end", 'f'}, {"factor", 'f', 1.0f}}}},
    {"varselectframe", false, {{{"var"}, {"start", 'f'}, {"range", 'f', 1.0f}, {"slot", 's'}}}},
    {"ragdoll"},
    {"adjustpose", false, {{{"id"}}}},
}};
// These two numbers are indices into kNodeLayouts and must move with its entries. Node uses them
// to refuse a factor of 0.
constexpr std::uint8_t kFrameRateType = 8;
constexpr std::uint8_t kFrameRateIntType = 20;

// Condition operators by type number; variables (10) and constants (11) are written vN and numbers.
constexpr std::array<std::pair<std::string_view, int>, 10> kConditionOps = {
    {{"and", -1}, {"or", -1}, {"xor", -1}, {"not", 1}, {"==", 2}, {"!=", 2}, {">", 2}, {"<", 2}, {">=", 2}, {"<=", 2}}};
// The ten operators take 0 to 9 by their index in kConditionOps, so an operator added there would
// collide with this number and the next.
constexpr std::uint8_t kConditionVariable = 10;
constexpr std::uint8_t kConditionConstant = 11;

// One typed argument of an event. The type is the number written to the image: 0 for int, 1 for
// float, 2 for string, 3 for enum. It decides which of the other three members is used; int and
// enum share intValue.
struct ParamSource {
    std::int32_t type = 0;
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string text;
};

// An event line as read, owned by a motion or by a rule. WriteEvents turns both kinds into the
// same records.
struct EventSource {
    float frame = 0.0f;
    std::string name;
    std::vector<ParamSource> params;
    // Like history, from -1 to 127, with -1 standing when the source gives none; it is written as
    // one byte, so -1 becomes 0xFF.
    std::int8_t time = -1;
    std::int8_t history = -1;
};

// A bone's pose at one frame: values 0 to 3 are the rotation as a quaternion with its real part
// last, and 4 to 6 are the translation.
struct KeySource {
    std::int32_t frame = 0;
    std::array<float, 7> values{};
};

// The numbers are 64-bit because the option readers fill that type after a range check;
// WriteBankImage narrows them to 32-bit words.
struct MotionSource {
    std::string name;
    // 0 means not given. The option accepts nothing below 1, so ReadMotion can tell a missing
    // frames= by it.
    std::int64_t frames = 0;
    std::int64_t loop = 0;
    std::int64_t id = 0;
    std::int64_t filter = 0;
    std::int64_t uvFilter = 0;
    std::int64_t model = 0;
    std::int64_t gmFlags = 0;
    std::int64_t gmBone = -1;
    std::int64_t frameFlags = 0;
    // How many bones a frame of the clip holds. It starts as the length of the bones line and
    // positions= may override it.
    std::int64_t positions = 0;
    ClipEncoder encoder = ClipEncoder::Uncompressed;
    // Each list is kept sorted by frame and without duplicates by ReadKey; PoseAt depends on both.
    std::map<std::int32_t, std::vector<KeySource>> keys;             // by position
    std::map<std::string, std::map<std::int32_t, float>> shapeKeys;  // weights by frame, by blend shape
    std::vector<EventSource> events;
};

// The tree stays unresolved until the whole source is read, so a state may use motions that come
// after it. The line number is kept for errors found only then.
struct StateSource {
    int line = 0;
    std::string name;
    Expr tree;
};

// States are held as name hashes and not looked up, so a rule may come before the states it joins.
struct RuleSource {
    int line = 0;
    // -1 stands for any state, written as * in the source.
    std::int32_t from = -1;
    std::int32_t to = 0;
    float start = 0.0f;
    float end = 1.0e6f;
    std::int64_t onEvent = -4;
    float toFrame = 0.0f;
    float delay = 0.0f;
    float duration = 0.0f;
    std::int64_t out = 0;
    std::int64_t in = 0;
    std::int64_t flags = 0;
    // Empty when the rule has no "when" part; the image then holds a null pointer in its place.
    std::optional<Expr> condition;
    std::vector<EventSource> events;
};

// Everything read from the source, in source order. The order of the vectors is the order of the
// arrays in the image, and the indices of the motions are what the trees' clip pointers are first
// recorded by.
struct BankSource {
    std::string name;
    std::string character;
    std::int64_t variables = 0;
    std::int64_t sharedBytes = 0;  // the clips' shared decompression buffer; none when 0
    std::vector<std::string> bones;
    std::vector<MotionSource> motions;
    std::vector<StateSource> states;
    std::vector<RuleSource> rules;
    // Set by ReadRule and cleared by ReadMotion, each after adding its entry, so when true there
    // is at least one rule.
    bool eventsOnRule = false;                 // event lines go to the last rule rather than the last motion
    std::vector<std::string> characterShapes;  // the character's blend shapes in its table's order
    bool forCharacter = false;                 // characterShapes are known

    // Returns null when there is no owner yet. The pointer goes into a vector's element, so it
    // must be used before another motion or rule is added.
    std::vector<EventSource>* LastEvents() {
        if (eventsOnRule) {
            return &rules.back().events;
        }
        return motions.empty() ? nullptr : &motions.back().events;
    }
};

// Expects the words "event", a frame and a name, then parameters and settings in any order. The
// event is built aside and added only once every word has been accepted.
bool ReadEvent(const std::vector<std::string>& w, std::vector<EventSource>& events, std::string& error) {
    if (w.size() < 3) {
        error = "event takes a frame and a name";
        return false;
    }
    if (events.size() >= kMaxEventsPerOwner) {
        error = "more than " + std::to_string(kMaxEventsPerOwner) + " events";
        return false;
    }
    EventSource event;
    event.name = w[2];
    if (!rcb_text::FloatOf(w[1], event.frame, error)) {
        return false;
    }
    std::int64_t number = 0;
    for (std::size_t i = 3; i < w.size(); ++i) {
        const std::string& word = w[i];
        const std::size_t colon = word.find(':');
        const std::size_t equals = word.find('=');
        // The prefix is tested as well as the equals sign, so "string:a=b" is not taken for a
        // setting and goes on to be read as a parameter.
        if (equals != std::string::npos && (word.starts_with("time=") || word.starts_with("history="))) {
            if (!rcb_text::IntIn(word.substr(equals + 1), -1, 127, number, error)) {
                return false;
            }
            (word.starts_with("time=") ? event.time : event.history) = static_cast<std::int8_t>(number);
            continue;
        }
        if (colon == std::string::npos) {
            error = "unexpected '" + word + "'";
            return false;
        }
        if (event.params.size() >= kMaxParams) {
            error = "more than " + std::to_string(kMaxParams) + " parameters";
            return false;
        }
        // Only the first colon splits the word, so "string:a:b" gives the text "a:b".
        const std::string kind = word.substr(0, colon);
        const std::string value = word.substr(colon + 1);
        ParamSource param;
        // Both kinds are stored the same way and differ in the type number alone.
        if (kind == "int" || kind == "enum") {
            param.type = kind == "int" ? 0 : 3;
            if (!rcb_text::IntIn(value, -0x80000000ll, 0x7FFFFFFF, number, error)) {
                return false;
            }
            param.intValue = static_cast<std::int32_t>(number);
        } else if (kind == "float") {
            param.type = 1;
            if (!rcb_text::FloatOf(value, param.floatValue, error)) {
                return false;
            }
        } else if (kind == "string") {
            param.type = 2;
            param.text = value;
        } else {
            error = "a parameter is int:, float:, enum: or string:";
            return false;
        }
        event.params.push_back(std::move(param));
    }
    events.push_back(std::move(event));
    return true;
}

// Adds a motion that later key, shapekey and event lines refer to as the last one. Those lines
// check themselves against its frames, positions and encoding, so all three must be settled here.
bool ReadMotion(const std::vector<std::string>& w, BankSource& bank, std::string& error) {
    // A second word with an equals sign means the name was left out, as in "motion frames=10";
    // without this test "frames=10" would become the name.
    if (w.size() < 2 || w[1].find('=') != std::string::npos) {
        error = "motion takes a name";
        return false;
    }
    if (bank.motions.size() >= kMaxBankMotions) {
        error = "more than " + std::to_string(kMaxBankMotions) + " motions";
        return false;
    }
    // Trees find motions by name, so a second one of the same name could not be told from the
    // first.
    for (const MotionSource& other : bank.motions) {
        if (other.name == w[1]) {
            error = "motion '" + w[1] + "' named twice";
            return false;
        }
    }
    MotionSource motion;
    motion.name = w[1];
    // The default id is the name's hash with the top bit cleared, which keeps it from being
    // negative. An id= option replaces it and may be negative.
    motion.id = static_cast<std::int32_t>(RcbNameHash(w[1]) & 0x7FFFFFFF);
    // Taken from the bones line as it stands now, so that line must come before the motions that
    // rely on it.
    motion.positions = static_cast<std::int64_t>(bank.bones.size());
    rcb_text::Options options;
    // Reading starts after the directive and the name. An option that is absent leaves the default
    // set above in place.
    if (!options.Read(w, 2,
                      {"frames", "loop", "id", "filter", "uvfilter", "model", "gmflags", "gmbone", "frameflags",
                       "positions", "encoding"},
                      error) ||
        !options.Int("frames", 1, kMaxFramesPerClip, motion.frames, error) ||
        !options.Int("loop", 0, 1, motion.loop, error) ||
        !options.Int("id", -0x80000000ll, 0x7FFFFFFF, motion.id, error) ||
        !options.Int("filter", -0x80000000ll, 0x7FFFFFFF, motion.filter, error) ||
        !options.Int("uvfilter", -0x80000000ll, 0x7FFFFFFF, motion.uvFilter, error) ||
        !options.Int("model", 0, 15, motion.model, error) ||
        !options.Int("gmflags", 0, 0x7FFFFFFF, motion.gmFlags, error) ||
        !options.Int("gmbone", -1, kMaxPositions - 1, motion.gmBone, error) ||
        !options.Int("frameflags", 0, 0xFFFF, motion.frameFlags, error) ||
        !options.Int("positions", 1, kMaxPositions, motion.positions, error)) {
        return false;
    }
    if (motion.frames == 0) {
        error = "motion '" + motion.name + "' needs frames=";
        return false;
    }
    if (const std::string* encoding = options.Text("encoding");
        encoding != nullptr && !ClipEncoderByName(*encoding, motion.encoder)) {
        error = "unknown encoding '" + *encoding + "'";
        return false;
    }
    // Catches the case where neither positions= nor an earlier bones line gave a count, which
    // leaves it at 0.
    if (motion.positions < 1 || motion.positions > kMaxPositions) {
        error = "motion '" + motion.name + "' needs positions= or a bones line";
        return false;
    }
    bank.motions.push_back(std::move(motion));
    // Event lines that follow now go to this motion, even if rules have been read before it.
    bank.eventsOnRule = false;
    return true;
}

// Adds a pose to the last motion. The ten words are the directive, the frame, the bone, four
// numbers of rotation and three of translation.
bool ReadKey(const std::vector<std::string>& w, BankSource& bank, std::string& error) {
    if (bank.motions.empty()) {
        error = "key before any motion";
        return false;
    }
    if (w.size() != 10) {
        error = "key takes a frame, a bone, a rotation and a translation";
        return false;
    }
    MotionSource& motion = bank.motions.back();
    std::int64_t frame = 0;
    std::int64_t position = -1;
    // Frames count from 0, so a motion of 30 frames takes keys from 0 to 29.
    if (!rcb_text::IntIn(w[1], 0, motion.frames - 1, frame, error)) {
        error = "key frame: " + error;
        return false;
    }
    // Names are tried before numbers: a bone that is itself named "3" is found by its place in the
    // bones line, and only a word that matches no name is read as an index.
    const auto named = std::find(bank.bones.begin(), bank.bones.end(), w[2]);
    if (named != bank.bones.end()) {
        position = named - bank.bones.begin();
    } else if (!rcb_text::ParseInt(w[2], position)) {
        error = "no bone '" + w[2] + "' in the bones line";
        return false;
    }
    // Needed for named bones too, since positions= can be smaller than the bones line.
    if (position < 0 || position >= motion.positions) {
        error = "bone " + w[2] + " is not one of the motion's " + std::to_string(motion.positions) + " positions";
        return false;
    }
    KeySource key{static_cast<std::int32_t>(frame), {}};
    for (std::size_t i = 0; i < 7; ++i) {
        if (!rcb_text::FloatOf(w[3 + i], key.values[i], error)) {
            return false;
        }
    }
    // Keys may come in any order in the source. Inserting at the lower bound keeps them sorted and
    // puts a key of the same frame, if there is one, right at that spot for the test below.
    auto& keys = motion.keys[static_cast<std::int32_t>(position)];
    const auto at = std::lower_bound(keys.begin(), keys.end(), key.frame,
                                     [](const KeySource& k, std::int32_t f) { return k.frame < f; });
    if (at != keys.end() && at->frame == key.frame) {
        error = "bone " + w[2] + " keyed twice at frame " + w[1];
        return false;
    }
    keys.insert(at, key);
    return true;
}

// Adds one blend shape's weight to the last motion. Shapes are kept by name here and hashed only
// when the clip is written.
bool ReadShapeKey(const std::vector<std::string>& w, BankSource& bank, std::string& error) {
    if (bank.motions.empty()) {
        error = "shapekey before any motion";
        return false;
    }
    if (w.size() != 4) {
        error = "shapekey takes a frame, a blend shape and a weight";
        return false;
    }
    MotionSource& motion = bank.motions.back();
    // The encoding was fixed by the motion line, so this can be refused at the line that causes it
    // rather than when the clip is encoded.
    if (motion.encoder != ClipEncoder::Ska && motion.encoder != ClipEncoder::Diraze) {
        error = "motion '" + motion.name + "' keys blend shapes: they need encoding=ska or diraze";
        return false;
    }
    // WriteClip gives this encoding a channel for each blend shape of the character, in the
    // character's order, so it cannot be written without that list.
    if (motion.encoder == ClipEncoder::Diraze && !bank.forCharacter) {
        error = "motion '" + motion.name + "' keys blend shapes in Diraze: the bank must be written for its character";
        return false;
    }
    // Without a character there is no list to check against, and a name is taken as it is.
    if (bank.forCharacter &&
        std::find(bank.characterShapes.begin(), bank.characterShapes.end(), w[2]) == bank.characterShapes.end()) {
        error = "blend shape " + w[2] + " is not the character's";
        return false;
    }
    std::int64_t frame = 0;
    if (!rcb_text::IntIn(w[1], 0, motion.frames - 1, frame, error)) {
        error = "shapekey frame: " + error;
        return false;
    }
    float weight = 0.0f;
    if (!rcb_text::FloatOf(w[3], weight, error)) {
        return false;
    }
    // Put as a negated range so that a weight that is not a number fails too; testing for below -1
    // or above 1 would let it through.
    if (!(weight >= -1.0f && weight <= 1.0f)) {
        error = "a blend-shape weight is from -1 to 1, not " + w[3];
        return false;
    }
    // This creates the shape's entry when it is new, so the size tested next already includes it.
    // The key added below keeps a stored shape from being empty, which WeightsOf relies on.
    auto& keys = motion.shapeKeys[w[2]];
    if (motion.shapeKeys.size() > kMaxShapesPerMotion) {
        error = "more than " + std::to_string(kMaxShapesPerMotion) + " blend shapes in a motion";
        return false;
    }
    // emplace leaves an existing weight alone and reports it, which is how a repeated frame shows
    // up.
    if (!keys.emplace(static_cast<std::int32_t>(frame), weight).second) {
        error = "blend shape " + w[2] + " keyed twice at frame " + w[1];
        return false;
    }
    return true;
}

// Rules refer to states by this id, and ReadBankLine compares the same hash to keep states apart.
std::int32_t StateIdOf(const std::string& name) {
    return static_cast<std::int32_t>(RcbNameHash(name));
}

// Splits the line at the word "when": options stand before it and one condition after it. The rule
// is added only when both have been read.
bool ReadRule(const rcb_text::Line& line, BankSource& bank, std::string& error) {
    const auto& w = line.words;
    if (w.size() < 3) {
        error = "rule takes a state to leave (or *) and a state to enter";
        return false;
    }
    if (bank.rules.size() >= kMaxBankRules) {
        error = "more than " + std::to_string(kMaxBankRules) + " rules";
        return false;
    }
    RuleSource rule;
    rule.line = line.number;
    rule.from = w[1] == "*" ? -1 : StateIdOf(w[1]);
    rule.to = StateIdOf(w[2]);
    // With no "when" the search ends at the end of the line, so the options are simply the whole
    // line.
    const auto when = std::find(w.begin(), w.end(), "when");
    const std::vector<std::string> options(w.begin(), when);
    rcb_text::Options o;
    if (!o.Read(options, 3, {"start", "end", "event", "toframe", "delay", "duration", "out", "in", "flags"}, error) ||
        !o.Float("start", rule.start, error) || !o.Float("end", rule.end, error) ||
        !o.Int("event", -0x80000000ll, 0x7FFFFFFF, rule.onEvent, error) || !o.Float("toframe", rule.toFrame, error) ||
        !o.Float("delay", rule.delay, error) || !o.Float("duration", rule.duration, error) ||
        !o.Int("out", 0, 2, rule.out, error) || !o.Int("in", 0, 1, rule.in, error) ||
        !o.Int("flags", -0x80000000ll, 0x7FFFFFFF, rule.flags, error)) {
        return false;
    }
    if (when != w.end()) {
        // Parsing starts just after "when" and moves pos past the expression; whatever is left
        // over is an error.
        std::size_t pos = static_cast<std::size_t>(when - w.begin()) + 1;
        Expr condition;
        if (!rcb_text::ParseExpr(w, pos, condition, error)) {
            return false;
        }
        if (pos != w.size()) {
            error = "words after the condition";
            return false;
        }
        rule.condition = std::move(condition);
    }
    bank.rules.push_back(std::move(rule));
    bank.eventsOnRule = true;
    return true;
}

// Sends a line to its reader by its first word, so the line must have at least one. Order matters
// between lines: keys and events attach to the last entry read, and motions take their default
// size from the bones already given.
bool ReadBankLine(const rcb_text::Line& line, BankSource& bank, std::string& error) {
    const auto& w = line.words;
    const std::string& directive = w[0];
    if (directive == "bank" || directive == "character" || directive == "variables" || directive == "shared") {
        if (w.size() != 2) {
            error = directive + " takes one value";
            return false;
        }
        if (directive == "variables") {
            // A count rather than an index. It is a lower limit: the image's count grows if the
            // trees need more slots.
            return rcb_text::IntIn(w[1], 0, kMaxSlot + 1, bank.variables, error);
        }
        // Starts at 1 because 0 is how the bank records that there is no shared buffer; leaving
        // the line out gives that.
        if (directive == "shared") {
            return rcb_text::IntIn(w[1], 1, QV::QRT::kMaxSharedBytes, bank.sharedBytes, error);
        }
        (directive == "bank" ? bank.name : bank.character) = w[1];
        return true;
    }
    if (directive == "bones") {
        if (w.size() < 2 || w.size() - 1 > kMaxPositions) {
            error = "bones takes 1 to " + std::to_string(kMaxPositions) + " names";
            return false;
        }
        // Replaces any earlier list. Motions already read keep their positions, and keys already
        // read keep the index they were given.
        bank.bones.assign(w.begin() + 1, w.end());
        return true;
    }
    if (directive == "motion") {
        return ReadMotion(w, bank, error);
    }
    if (directive == "key") {
        return ReadKey(w, bank, error);
    }
    if (directive == "shapekey") {
        return ReadShapeKey(w, bank, error);
    }
    if (directive == "event") {
        std::vector<EventSource>* events = bank.LastEvents();
        if (events == nullptr) {
            error = "event before any motion or rule";
            return false;
        }
        return ReadEvent(w, *events, error);
    }
    if (directive == "state") {
        if (w.size() < 3) {
            error = "state takes a name and a tree";
            return false;
        }
        if (bank.states.size() >= kMaxBankStates) {
            error = "more than " + std::to_string(kMaxBankStates) + " states";
            return false;
        }
        for (const StateSource& other : bank.states) {
            // Compares hashes rather than names because the hash is what a rule carries. Two
            // different names with the same hash are refused as well, since no rule could tell
            // them apart.
            if (RcbNameHash(other.name) == RcbNameHash(w[1])) {
                error = "state '" + w[1] + "' named twice";
                return false;
            }
        }
        StateSource state{line.number, w[1], {}};
        std::size_t pos = 2;
        if (!rcb_text::ParseExpr(w, pos, state.tree, error)) {
            return false;
        }
        // The tree must be a bracketed list and the last thing on the line; a bare word cannot be
        // a node.
        if (pos != w.size() || !state.tree.list) {
            error = "a state takes one bracketed tree";
            return false;
        }
        bank.states.push_back(std::move(state));
        return true;
    }
    if (directive == "rule") {
        return ReadRule(line, bank, error);
    }
    error = "'" + directive + "' is not a directive of a bank";
    return false;
}

// Writes the trees: a node's header, its record, the record its parent reads, then its children.
class TreeWriter {
public:
    // The image, the motion index and the list of clip pointers are held by reference and must
    // outlive the writer. One writer serves all the states, so the clip pointers of every tree
    // gather in one list.
    TreeWriter(RelocatedImage& image, const std::map<std::string, std::size_t>& motions,
               std::vector<std::pair<std::uint32_t, std::size_t>>& clipFields)
        : mImage(image), mMotions(motions), mClipFields(clipFields) {}

    // The highest slot a tree names, so that slots left to us start above it.
    static std::int64_t HighestSlot(const Expr& node) {
        // -1 when the tree names no slot, so that the caller's plus one starts at slot 0.
        std::int64_t highest = -1;
        for (const Expr& item : node.items) {
            if (item.list) {
                highest = std::max(highest, HighestSlot(item));
                continue;
            }
            const std::size_t equals = item.word.find('=');
            std::int64_t value = 0;
            const std::string key = item.word.substr(0, equals);
            // "slot" is the key of every 's' field in kNodeLayouts and "frames" belongs to every
            // node. A slot field under another key would have to be added here, or slots handed
            // out could fall on it. Values above the limit are passed over and refused later by
            // Slot.
            if (equals != std::string::npos && (key == "slot" || key == "frames") &&
                rcb_text::ParseInt(item.word.substr(equals + 1), value) && value <= kMaxSlot) {
                highest = std::max(highest, value);
            }
        }
        return highest;
    }

    // Restarts the numbering for each tree. firstFreeSlot must lie above the slots the tree names
    // itself, which HighestSlot gives.
    bool Write(const Expr& node, std::int64_t firstFreeSlot, std::uint32_t& at, std::string& error) {
        mNextSlot = firstFreeSlot;
        return Node(node, nullptr, at, error);
    }
    // One past the last slot handed out, or the starting value if none was. It speaks of the
    // latest tree only, so it is read before the next Write.
    [[nodiscard]] std::int64_t SlotsUsed() const { return mNextSlot; }

private:
    // Gives the slot the source names, or the next free one. Numbers therefore follow the order of
    // the calls: a node's frames slot, its record's slots, then its children's in turn.
    bool Slot(const rcb_text::Options& options, std::string_view key, std::int64_t& slot, std::string& error) {
        if (!options.Has(key)) {
            slot = mNextSlot++;
            if (slot > kMaxSlot) {
                error = "the trees need more than " + std::to_string(kMaxSlot + 1) + " variable slots";
                return false;
            }
            return true;
        }
        return options.Int(key, 0, kMaxSlot, slot, error);
    }

    // Checks all of a node's words before writing any of its bytes, then writes it and calls
    // itself for the children. The parent is passed for the extra options it puts on this node and
    // is null at the root.
    bool Node(const Expr& node, const NodeLayout* parent, std::uint32_t& at, std::string& error) {
        const std::string& name = node.items[0].word;
        const auto layout =
            std::find_if(kNodeLayouts.begin(), kNodeLayouts.end(), [&](const NodeLayout& s) { return s.name == name; });
        if (layout == kNodeLayouts.end()) {
            error = "'" + name + "' is not a node type";
            return false;
        }
        const auto type = static_cast<std::uint8_t>(layout - kNodeLayouts.begin());
        std::size_t next = 1;
        std::size_t motion = 0;
        if (layout->clip) {
            // Covers a missing name and a bracketed item in its place, both of which count as not
            // found.
            const auto found = next < node.items.size() && !node.items[next].list ? mMotions.find(node.items[next].word)
                                                                                  : mMotions.end();
            if (found == mMotions.end()) {
                error = name + " names no motion of the bank";
                return false;
            }
            motion = found->second;
            ++next;
        }
        std::vector<std::string> words;
        std::vector<const Expr*> children;
        bool single = false;
        // Children, options and the bare word "single" may be mixed in any order; the children
        // keep their order among themselves. "single" is set apart here because it is not a key
        // with a value.
        for (std::size_t i = next; i < node.items.size(); ++i) {
            if (node.items[i].list) {
                children.push_back(&node.items[i]);
            } else if (node.items[i].word == "single") {
                single = true;
            } else {
                words.push_back(node.items[i].word);
            }
        }
        if (layout->clip && !children.empty()) {
            error = name + " takes no children";
            return false;
        }
        // The count is written in one byte, and 127 keeps it positive even when that byte is read
        // as signed.
        if (children.size() > 127) {
            error = name + " has more than 127 children";
            return false;
        }
        // The keys this node may use: its frames slot, its own fields and what its parent asks of
        // it. So "weight" is accepted below a random node but not below a sequence.
        std::vector<std::string_view> keys{"frames"};
        for (std::size_t f = 0; f < layout->Count(); ++f) {
            keys.push_back(layout->fields[f].key);
        }
        const ChildKind asChild = parent != nullptr ? parent->children : ChildKind::None;
        if (asChild == ChildKind::Weight) {
            keys.push_back("weight");
        } else if (asChild == ChildKind::Range) {
            keys.insert(keys.end(), {"min", "max"});
        } else if (asChild == ChildKind::Rounding) {
            keys.push_back("rounding");
        }
        rcb_text::Options options;
        std::int64_t framesSlot = 0;
        // An empty word takes the place of the directive, so that reading can start at index 1 as
        // it does for a whole line.
        words.insert(words.begin(), "");
        if (!options.Read(words, 1, keys, error) || !Slot(options, "frames", framesSlot, error)) {
            error = name + ": " + error;
            return false;
        }
        // The record's words.
        std::vector<std::uint32_t> record;
        // Fields are taken in layout order and each fills one 32-bit word, so a record is four
        // bytes times its number of fields.
        for (std::size_t f = 0; f < layout->Count(); ++f) {
            const FieldLayout& field = layout->fields[f];
            if (field.kind == 'f') {
                float value = field.fallback;
                if (!options.Float(field.key, value, error)) {
                    error = name + ": " + error;
                    return false;
                }
                if ((type == kFrameRateType || type == kFrameRateIntType) && value == 0.0f) {
                    error = name + ": a factor of 0";
                    return false;
                }
                // The float's bits are stored unchanged, which lets floats and whole numbers share
                // one list of words.
                record.push_back(std::bit_cast<std::uint32_t>(value));
                continue;
            }
            std::int64_t value = 0;
            if (field.kind == 's' ? !Slot(options, field.key, value, error)
                                  : !options.Int(field.key, -0x80000000ll, 0x7FFFFFFF, value, error)) {
                error = name + ": " + error;
                return false;
            }
            record.push_back(static_cast<std::uint32_t>(value));
        }
        // Filled from this node's options but shaped by the parent. It stays empty at the root and
        // below parents that ask for nothing.
        std::vector<std::uint32_t> childRecord;
        if (asChild == ChildKind::Weight || asChild == ChildKind::Range) {
            for (const std::string_view key : asChild == ChildKind::Weight
                                                  ? std::vector<std::string_view>{"weight"}
                                                  : std::vector<std::string_view>{"min", "max"}) {
                // A child that gives no weight counts as 1, and a range left out is 0 to 0.
                float value = key == "weight" ? 1.0f : 0.0f;
                if (!options.Float(key, value, error)) {
                    error = name + ": " + error;
                    return false;
                }
                childRecord.push_back(std::bit_cast<std::uint32_t>(value));
            }
        } else if (asChild == ChildKind::Rounding) {
            std::int64_t value = 0;
            if (!options.Int("rounding", -0x80000000ll, 0x7FFFFFFF, value, error)) {
                error = name + ": " + error;
                return false;
            }
            childRecord.push_back(static_cast<std::uint32_t>(value));
        }
        at = mImage.Here();
        // The slot is written high byte first: slot 300 is 0x012C and gives the bytes 0x01 and
        // 0x2C.
        mImage.Bytes({static_cast<std::uint8_t>(type | (single ? kSingleFrameBit : 0)),
                      static_cast<std::uint8_t>(children.size()), static_cast<std::uint8_t>(framesSlot >> 8),
                      static_cast<std::uint8_t>(framesSlot)});
        // An empty record leaves a plain zero rather than a pointer, and the loop below then never
        // sets that field.
        const std::uint32_t recordField = record.empty() ? mImage.U32(0) : mImage.Ptr();
        const std::uint32_t childField = childRecord.empty() ? mImage.U32(0) : mImage.Ptr();
        std::vector<std::uint32_t> childFields;
        if (layout->clip) {
            // Motions are written after all the trees, so the address is not known yet. The field
            // and the motion's index are kept for WriteBankImage to fill in.
            mClipFields.emplace_back(mImage.Ptr(), motion);
        } else {
            // The child pointers must be reserved in one run directly behind the 12-byte header,
            // before any record or child is written, or the array would be broken up.
            for (std::size_t i = 0; i < children.size(); ++i) {
                childFields.push_back(mImage.Ptr());
            }
        }
        // The node's own record comes first, then the one for its parent, each placed where the
        // image now ends and linked from the header.
        for (const auto& [field, words32] : {std::pair{recordField, &record}, std::pair{childField, &childRecord}}) {
            if (!words32->empty()) {
                mImage.Set(field, mImage.Here());
                for (const std::uint32_t word : *words32) {
                    mImage.U32(word);
                }
            }
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            std::uint32_t childAt = 0;
            // Everything below one child is written before the next child starts, so the address
            // each call returns is needed to link it.
            if (!Node(*children[i], &*layout, childAt, error)) {
                return false;
            }
            mImage.Set(childFields[i], childAt);
        }
        return true;
    }

    RelocatedImage& mImage;
    const std::map<std::string, std::size_t>& mMotions;
    std::vector<std::pair<std::uint32_t, std::size_t>>& mClipFields;
    std::int64_t mNextSlot = 0;
};

// Writes a condition tree as 12-byte nodes: type, operand count and variable in four bytes, then
// the constant, then a pointer to the operands. Fields a node does not use are zero.
bool WriteCondition(RelocatedImage& image, const Expr& expr, std::uint32_t& at, std::string& error) {
    std::uint8_t type = kConditionConstant;
    std::int64_t variable = 0;
    float constant = 0.0f;
    std::vector<const Expr*> children;
    if (!expr.list) {
        // A leaf starting with v is a variable, so "v12" reads slot 12; another leaf must be a
        // number.
        if (expr.word.starts_with('v')) {
            type = kConditionVariable;
            if (!rcb_text::IntIn(expr.word.substr(1), 0, kMaxSlot, variable, error)) {
                error = "variable " + expr.word + ": " + error;
                return false;
            }
        } else if (!rcb_text::FloatOf(expr.word, constant, error)) {
            error = "condition: " + error;
            return false;
        }
    } else {
        const std::string& op = expr.items[0].word;
        const auto found = std::find_if(kConditionOps.begin(), kConditionOps.end(),
                                        [&](const auto& entry) { return entry.first == op; });
        if (found == kConditionOps.end()) {
            error = "'" + op + "' is not a condition";
            return false;
        }
        type = static_cast<std::uint8_t>(found - kConditionOps.begin());
        for (std::size_t i = 1; i < expr.items.size(); ++i) {
            children.push_back(&expr.items[i]);
        }
        // A negative entry in the table means 1 to 127 operands. So "and" may take five, "=="
        // takes exactly two and "not" exactly one.
        const int wanted = found->second;
        if ((wanted > 0 && children.size() != static_cast<std::size_t>(wanted)) || children.empty() ||
            children.size() > 127) {
            error =
                "'" + op + "' takes " + (wanted > 0 ? std::to_string(wanted) : std::string("1 to 127")) + " operands";
            return false;
        }
    }
    at = image.Here();
    image.Bytes({type, static_cast<std::uint8_t>(children.size()), static_cast<std::uint8_t>(variable >> 8),
                 static_cast<std::uint8_t>(variable)});
    image.F32(constant);
    if (children.empty()) {
        image.U32(0);
        return true;
    }
    // The pointer leads to the place right after itself, where the operands' pointers follow. They
    // are reserved together so that the array is unbroken before the first operand is written.
    const std::uint32_t arrayField = image.Ptr();
    image.Set(arrayField, image.Here());
    std::vector<std::uint32_t> fields;
    for (std::size_t i = 0; i < children.size(); ++i) {
        fields.push_back(image.Ptr());
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        std::uint32_t childAt = 0;
        if (!WriteCondition(image, *children[i], childAt, error)) {
            return false;
        }
        image.Set(fields[i], childAt);
    }
    return true;
}

// Fills in the count and the array pointer that the owner reserved. With no events the pointer
// field is left alone, as the owners write a plain zero there in that case.
void WriteEvents(RelocatedImage& image, std::uint32_t countAt, std::uint32_t arrayField,
                 const std::vector<EventSource>& events) {
    image.Set(countAt, static_cast<std::uint32_t>(events.size()));
    if (events.empty()) {
        return;
    }
    image.Set(arrayField, image.Here());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> fields;  // name, parameters
    // The first pass writes just the fixed 16-byte records, so that they lie next to each other as
    // an array; names and parameters follow in the second pass.
    for (const EventSource& event : events) {
        image.F32(event.frame);
        const std::uint32_t name = image.Ptr();
        image.Bytes({static_cast<std::uint8_t>(event.params.size()), static_cast<std::uint8_t>(event.time),
                     static_cast<std::uint8_t>(event.history), 0});
        fields.emplace_back(name, event.params.empty() ? image.U32(0) : image.Ptr());
    }
    for (std::size_t e = 0; e < events.size(); ++e) {
        image.Set(fields[e].first, image.String(events[e].name));
        if (events[e].params.empty()) {
            continue;
        }
        image.Set(fields[e].second, image.Here());
        // Strings wait until the event's parameters are all written. Each parameter is two words,
        // a type and a value, and text placed between them would break that spacing.
        std::vector<std::pair<std::uint32_t, const std::string*>> texts;
        for (const ParamSource& param : events[e].params) {
            image.U32(static_cast<std::uint32_t>(param.type));
            if (param.type == 2) {
                texts.emplace_back(image.Ptr(), &param.text);
            } else if (param.type == 1) {
                image.F32(param.floatValue);
            } else {
                image.U32(static_cast<std::uint32_t>(param.intValue));
            }
        }
        for (const auto& [field, text] : texts) {
            image.Set(field, image.String(*text));
        }
    }
}

// Keys blended between: translations straight, rotations along the shorter way and normalised.
std::array<float, 7> PoseAt(const std::vector<KeySource>& keys, std::int32_t frame) {
    // A bone without keys gets no rotation and no translation.
    if (keys.empty()) {
        return {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    }
    const auto after = std::find_if(keys.begin(), keys.end(), [&](const KeySource& k) { return k.frame >= frame; });
    // After the last key its pose holds; before the first key the next test makes the first one
    // hold.
    if (after == keys.end()) {
        return keys.back().values;
    }
    if (after == keys.begin() || after->frame == frame) {
        return after->values;
    }
    const KeySource& a = *(after - 1);
    const KeySource& b = *after;
    // With keys at frames 10 and 20, frame 14 gives 4 / 10 = 0.4. The frames differ because the
    // keys are sorted without duplicates, so this does not divide by zero.
    const float t = static_cast<float>(frame - a.frame) / static_cast<float>(b.frame - a.frame);
    float dot = 0.0f;
    for (std::size_t i = 0; i < 4; ++i) {
        dot += a.values[i] * b.values[i];
    }
    // A quaternion and its negative are the same rotation. A negative dot product means the long
    // way round, so the second key is negated before blending.
    const float sign = dot < 0.0f ? -1.0f : 1.0f;
    std::array<float, 7> out{};
    float length = 0.0f;
    for (std::size_t i = 0; i < 7; ++i) {
        const float to = i < 4 ? sign * b.values[i] : b.values[i];
        out[i] = a.values[i] + (to - a.values[i]) * t;
        length += i < 4 ? out[i] * out[i] : 0.0f;
    }
    length = std::sqrt(length);
    // Skipped when the length is 0, which would otherwise fill the rotation with values that are
    // not numbers. Poses returned straight from a key are not normalised.
    for (std::size_t i = 0; length > 0.0f && i < 4; ++i) {
        out[i] /= length;
    }
    return out;
}

// Weights between keys go straight from one to the next; before the first and after the last they hold.
std::vector<float> WeightsOf(const std::map<std::int32_t, float>& keys, std::int64_t frames) {
    // The keys must not be empty, as the last one is read for frames behind it; callers pass only
    // shapes that have been keyed.
    std::vector<float> weights;
    for (std::int32_t f = 0; f < frames; ++f) {
        const auto after = keys.lower_bound(f);
        if (after == keys.end()) {
            weights.push_back(keys.rbegin()->second);
        } else if (after == keys.begin() || after->first == f) {
            weights.push_back(after->second);
        } else {
            const auto before = std::prev(after);
            // With 0 at frame 0 and 1 at frame 10, frame 3 has t = 0.3 and so a weight of 0.3.
            const float t = static_cast<float>(f - before->first) / static_cast<float>(after->first - before->first);
            weights.push_back(before->second + (after->second - before->second) * t);
        }
    }
    return weights;
}

// Turns the sparse keys into a pose for each bone at each frame, and a weight for each shape at
// each frame, then has them encoded and appends the result. The caller must have padded the
// motion's record first, since the data goes where the image ends.
bool WriteClip(RelocatedImage& image, const MotionSource& motion, const BankSource& bank, std::string& error) {
    static const std::vector<KeySource> kNoKeys;
    ClipPoses poses(static_cast<std::size_t>(motion.frames));
    for (std::int32_t f = 0; f < motion.frames; ++f) {
        for (std::int32_t p = 0; p < motion.positions; ++p) {
            const auto keys = motion.keys.find(p);
            poses[static_cast<std::size_t>(f)].push_back(PoseAt(keys != motion.keys.end() ? keys->second : kNoKeys, f));
        }
    }
    ClipShapes shapes;
    if (motion.encoder == ClipEncoder::Diraze) {
        // The decoder reads a channel for every blend shape of the character, keyed or not.
        for (const std::string& name : bank.characterShapes) {
            // Shapes follow the character's table here, and one the motion does not key gets a
            // weight of 0 in all frames.
            const auto keys = motion.shapeKeys.find(name);
            shapes.push_back(
                ClipShape{RcbNameHash(name), keys != motion.shapeKeys.end()
                                                 ? WeightsOf(keys->second, motion.frames)
                                                 : std::vector<float>(static_cast<std::size_t>(motion.frames), 0.0f)});
        }
    } else {
        // Only the keyed shapes, in the sorted order of their names that the map gives.
        for (const auto& [name, keys] : motion.shapeKeys) {
            shapes.push_back(ClipShape{RcbNameHash(name), WeightsOf(keys, motion.frames)});
        }
    }
    std::vector<std::uint8_t> clip;
    // Bit 15 of frameflags is handed to the encoder as well as being stored in the motion's
    // record.
    if (!EncodeClip(motion.encoder, poses, (motion.frameFlags & 0x8000) != 0, clip, error, shapes)) {
        error = "motion '" + motion.name + "': " + error;
        return false;
    }
    image.Append(clip);
    // Encoded clips can have any length; the events that follow are made of 32-bit words.
    image.Align(4);
    return true;
}

// Lays out the header, the three pointer tables, states, motions, rules and the shared buffer, in
// that order. Pointers are reserved first and set once their target has been placed.
bool WriteBankImage(const BankSource& bank, std::vector<std::uint8_t>& out, std::string& error) {
    RelocatedImage image;
    image.U32(0);
    image.U32(static_cast<std::uint32_t>(kBankVersion));
    image.U32(RcbNameHash(bank.name));
    image.U32(RcbNameHash(bank.character));
    image.U32(0);
    image.U32(0);
    image.U32(0);
    image.U32(bank.sharedBytes != 0 ? 1 : 0);  // 28: a shared buffer follows
    // A placeholder: the number of slots is known only after every tree has been written.
    const std::uint32_t variables = image.U32(0);
    // Writes a count and its pointer and returns where the pointer lies, or a plain zero for an
    // empty array. The calls below fix the order of the pairs in the header.
    const auto array = [&](std::size_t count) {
        image.U32(static_cast<std::uint32_t>(count));
        return count != 0 ? image.Ptr() : image.U32(0);
    };
    const std::uint32_t states = array(bank.states.size());
    const std::uint32_t motions = array(bank.motions.size());
    const std::uint32_t rules = array(bank.rules.size());
    image.U32(static_cast<std::uint32_t>(bank.sharedBytes));
    const std::uint32_t shared = bank.sharedBytes != 0 ? image.Ptr() : image.U32(0);
    // Reserves one pointer per entry and links the table from its header field. An empty table
    // sets nothing, matching the zero written by array.
    const auto pointers = [&](std::uint32_t field, std::size_t count) {
        std::vector<std::uint32_t> fields;
        if (count != 0) {
            image.Set(field, image.Here());
        }
        for (std::size_t i = 0; i < count; ++i) {
            fields.push_back(image.Ptr());
        }
        return fields;
    };
    const std::vector<std::uint32_t> stateFields = pointers(states, bank.states.size());
    const std::vector<std::uint32_t> motionFields = pointers(motions, bank.motions.size());
    const std::vector<std::uint32_t> ruleFields = pointers(rules, bank.rules.size());
    std::map<std::string, std::size_t> motionIndex;
    for (std::size_t m = 0; m < bank.motions.size(); ++m) {
        motionIndex[bank.motions[m].name] = m;
    }
    std::vector<std::pair<std::uint32_t, std::size_t>> clipFields;
    TreeWriter trees(image, motionIndex, clipFields);
    // Starts from the bank's own count, so the result is never below what the source declares.
    std::int64_t slots = bank.variables;
    for (std::size_t s = 0; s < bank.states.size(); ++s) {
        const StateSource& state = bank.states[s];
        image.Set(stateFields[s], image.Here());
        const std::uint32_t name = image.Ptr();
        const std::uint32_t tree = image.Ptr();
        image.Set(name, image.String(state.name));
        std::uint32_t treeAt = 0;
        // If a tree names slot=4 at most, its unnamed slots start at 5. Each state numbers its
        // slots afresh, so different states can use the same ones and the bank needs just the
        // largest count, not the sum.
        if (!trees.Write(state.tree, TreeWriter::HighestSlot(state.tree) + 1, treeAt, error)) {
            error = rcb_text::At(state.line, error);
            return false;
        }
        image.Set(tree, treeAt);
        slots = std::max(slots, trees.SlotsUsed());
    }
    image.Set(variables, static_cast<std::uint32_t>(slots));
    // Addresses by motion index, gathered for the clip pointers the trees left open.
    std::vector<std::uint32_t> motionAt;
    for (std::size_t m = 0; m < bank.motions.size(); ++m) {
        const MotionSource& motion = bank.motions[m];
        image.Align(16);
        const std::uint32_t at = image.Here();
        motionAt.push_back(at);
        image.Set(motionFields[m], at);
        // frameflags fill the upper half of their word and the encoding code the lower: 0x8000
        // becomes 0x80000000 with the code in the low bits. The shift is done in 64 bits, so it
        // does not overflow before narrowing.
        for (const std::int64_t word :
             {motion.id, std::int64_t{1}, motion.loop, motion.gmFlags, motion.gmBone, motion.filter, motion.uvFilter,
              motion.frames, motion.model,
              (motion.frameFlags << 16) | static_cast<std::int64_t>(ClipEncodingCode(motion.encoder)),
              std::int64_t{0}}) {
            image.U32(static_cast<std::uint32_t>(word));
        }
        const std::uint32_t eventCount = image.U32(0);
        const std::uint32_t events = motion.events.empty() ? image.U32(0) : image.Ptr();
        // Fills the record with zeros up to the fixed offset at which the clip's data must begin.
        while (image.Here() < at + kMotionRecordPad) {
            image.U32(0);
        }
        if (!WriteClip(image, motion, bank, error)) {
            return false;
        }
        // Events come after the clip because its data has to start right at the end of the record;
        // the count and pointer were reserved above.
        WriteEvents(image, eventCount, events, motion.events);
    }
    // All motions now have an address, so the clip nodes of every tree can be linked. Nodes naming
    // the same motion share one record.
    for (const auto& [field, motion] : clipFields) {
        image.Set(field, motionAt[motion]);
    }
    for (std::size_t r = 0; r < bank.rules.size(); ++r) {
        const RuleSource& rule = bank.rules[r];
        image.Set(ruleFields[r], image.Here());
        image.U32(static_cast<std::uint32_t>(rule.from));
        image.F32(rule.start);
        image.F32(rule.end);
        image.U32(static_cast<std::uint32_t>(rule.onEvent));
        // Reserves a pointer only if there is a condition; it is set below, after the rule's fixed
        // fields are complete.
        const std::uint32_t condition = rule.condition ? image.Ptr() : image.U32(0);
        image.U32(static_cast<std::uint32_t>(rule.to));
        image.F32(rule.toFrame);
        image.F32(rule.delay);
        image.F32(rule.duration);
        image.U32(static_cast<std::uint32_t>(rule.out));
        image.U32(static_cast<std::uint32_t>(rule.in));
        image.U32(static_cast<std::uint32_t>(rule.flags));
        const std::uint32_t eventCount = image.U32(0);
        const std::uint32_t events = rule.events.empty() ? image.U32(0) : image.Ptr();
        if (rule.condition) {
            std::uint32_t conditionAt = 0;
            if (!WriteCondition(image, *rule.condition, conditionAt, error)) {
                // The source has long been read by now, so the line stored with the rule is what
                // places the error.
                error = rcb_text::At(rule.line, error);
                return false;
            }
            image.Set(condition, conditionAt);
        }
        WriteEvents(image, eventCount, events, rule.events);
    }
    // The buffer is part of the image as zero bytes, aligned to 16. The image is then brought back
    // to a multiple of 4.
    if (bank.sharedBytes != 0) {
        image.Align(16);
        image.Set(shared, image.Here());
        image.Append(std::vector<std::uint8_t>(static_cast<std::size_t>(bank.sharedBytes), 0));
        image.Align(4);
    }
    out = image.Finish();
    return true;
}

// Reads the source into the bank, checks it and writes the asset. The caller may have filled in
// the character's blend shapes beforehand. asset is left untouched on failure, since the image is
// built aside.
bool WriteBank(std::string_view source, BankSource& bank, const std::string* characterName,
               std::vector<std::uint8_t>& asset, std::string& error) {
    const auto read = [&](const rcb_text::Line& line, std::string& why) { return ReadBankLine(line, bank, why); };
    if (!rcb_text::ReadLines(source, read, error)) {
        return false;
    }
    if (bank.name.empty() || bank.character.empty()) {
        error = "a bank needs a bank line and a character line";
        return false;
    }
    // Compared by hash, which is the form in which the image stores the character. A null name
    // skips the check.
    if (characterName != nullptr && RcbNameHash(*characterName) != RcbNameHash(bank.character)) {
        error = "the bank is for character " + bank.character + ", not " + *characterName;
        return false;
    }
    std::vector<std::uint8_t> image;
    if (!WriteBankImage(bank, image, error)) {
        return false;
    }
    asset.assign(kBankRecordBytes, 0);
    asset.insert(asset.end(), image.begin(), image.end());
    return true;
}

}  // namespace

// Returns the source text with the motions' encoding= set to the one given. It works on the text
// alone and checks neither the source nor the encoding's name.
std::string BankSourceInEncoding(std::string_view source, std::string_view encoding) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start <= source.size();) {
        // When no newline is left the search gives the largest value and min brings it back to the
        // end of the text, so the last line is kept and the loop then stops.
        const std::size_t end = std::min(source.find('\n', start), source.size());
        lines.emplace_back(source.substr(start, end - start));
        start = end + 1;
    }
    // Looks from a motion line up to the next one, which is the stretch of lines whose shape keys
    // belong to that motion.
    const auto keysShapes = [&](std::size_t motion) {
        for (std::size_t i = motion + 1; i < lines.size() && !lines[i].starts_with("motion "); ++i) {
            if (lines[i].starts_with("shapekey ")) {
                return true;
            }
        }
        return false;
    };
    const bool carriesShapes = encoding == "ska" || encoding == "diraze";
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        // A motion that keys blend shapes keeps its encoding when the new one cannot carry them,
        // because ReadShapeKey would refuse the result.
        if (line.starts_with("motion ") && (carriesShapes || !keysShapes(i))) {
            // The old option is cut out up to the next space, or to the end of the line if it is
            // last. "motion run encoding=ska frames=10" becomes "motion run frames=10" before the
            // new one is added at the end.
            if (const std::size_t own = line.find(" encoding="); own != std::string::npos) {
                line.erase(own, line.find(' ', own + 1) - own);
            }
            line.append(" encoding=").append(encoding);
        }
        out += line;
        out += '\n';
    }
    return out;
}

bool WriteBankAsset(std::string_view source, std::vector<std::uint8_t>& asset, std::string& error) {
    // With no character given, forCharacter stays false: shape names go unchecked and blend shapes
    // in Diraze are refused.
    BankSource bank;
    return WriteBank(source, bank, nullptr, asset, error);
}

bool WriteBankAssetFor(std::string_view source, std::string_view characterSource, std::vector<std::uint8_t>& asset,
                       std::string& error) {
    BankSource bank;
    std::string name;
    // The blend shapes must be in place before the bank is read, because ReadShapeKey checks names
    // against them line by line.
    if (!CharacterOfSource(characterSource, name, bank.characterShapes, error)) {
        error = "the character: " + error;
        return false;
    }
    bank.forCharacter = true;
    return WriteBank(source, bank, &name, asset, error);
}

}  // namespace Tools
