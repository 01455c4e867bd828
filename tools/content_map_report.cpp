// The stage designers' summary of a stage (orvel-make-map --report).
#include <set>

#include "tools/content_map_cells.h"

namespace {

constexpr size_t kShown = 3;   // messages shown per rule

std::string counted(const std::vector<std::string>& problems) {
    return problems.empty() ? "kept" : std::to_string(problems.size()) + " refused";
}

}   // namespace

// Tells stage_report which spawn codes to count. The path platforms (6, 7), the sinking platform
// (8) and the elevator (31) are among those left out, so a code added to the game stays out of the
// count until it gets a case here.
bool is_enemy_or_hazard_code(int code) {
    switch (code) {
    case 9:
    case 10:
    case 11:
    case 13:
    case 14:
    case 15:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 27:
    case 29:
    case 30:
    case 32:
    case 33:
    case 34:
    case 36: return true;
    default: return false;
    }
}

std::string stage_report(const Stage& s) {
    int enemies = 0, boss = 0;
    for (uint8_t c : s.spawns) {
        enemies += is_enemy_or_hazard_code(c);
        // A later boss code overwrites an earlier one, so with several in the map the line names
        // the last in reading order.
        if (is_boss_code(c)) boss = c;
    }
    const std::vector<Cell> lips = find_lips(s);
    // The set drops repeats and sorts, so the line lists each lip tile once in rising order. More
    // than one number there means that lip_rule refuses some lips.
    std::set<int> lip_codes;
    for (const Cell& l : lips) lip_codes.insert(tile_at(s, l.col, l.row));
    std::string codes;
    for (int c : lip_codes) codes += (codes.empty() ? " (tile " : ", ") + std::to_string(c);
    if (!codes.empty()) codes += ")";
    // The order is tied to the text below, which reads rules[0] as decor, rules[1] as lips and
    // rules[2] as first minute. A stage whose number is not 1 has its first minute shown as kept.
    const std::vector<std::string> rules[3] = {decor_rule(s), lip_rule(s), first_minute_rule(s)};
    std::string out = s.name + ": " + std::to_string(s.width) + " x " + std::to_string(s.height) + ", " +
                      std::to_string(enemies) + " enemies and hazards, " +
                      (boss ? std::string("boss ") + kind_name(boss) : std::string("no boss")) + ", " +
                      std::to_string(lips.size()) + " lips" + codes + "; decor " + counted(rules[0]) + ", lips " +
                      counted(rules[1]) + ", first minute " + counted(rules[2]) + "\n";
    // With five problems, three are printed and then "... and 2 more".
    for (const std::vector<std::string>& problems : rules) {
        for (size_t i = 0; i < problems.size() && i < kShown; i++) out += "  " + problems[i] + "\n";
        if (problems.size() > kShown) out += "  ... and " + std::to_string(problems.size() - kShown) + " more\n";
    }
    return out;
}
