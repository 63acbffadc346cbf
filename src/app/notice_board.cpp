/*
 * Keeps the messages shown over the game and lays them out as gui commands. A call to watch()
 * drops the notices whose time is up, posts the ones the store has collected and works out the
 * standing line again. The standing line and the notices then come together in shown(), which both
 * the drawing and the text search read, so the two agree. The caller passes the time in, so post()
 * and watch() must be given the same clock.
 */
#include "app/notice_board.h"

#include <algorithm>
#include <ostream>
#include <sstream>

#include "platform/store/save_store.h"

namespace gd {

namespace {

// Sizes at a 720-pixel-high window; other sizes scale them.
constexpr float kReferenceHeight = 720.0f;
constexpr float kFontSize = 19.0f;
constexpr float kLineHeight = 1.35f;  // of the font size
constexpr float kPadding = 10.0f;
constexpr float kGap = 6.0f;
constexpr float kMostWidth = 820.0f;
constexpr float kTop = 0.2f;            // of the window's height, below the top panels
constexpr float kAverageGlyph = 0.56f;  // a DejaVu Sans glyph's width, of the font size

// The top two bits of a UTF-8 continuation byte are 10, so masking with 0xC0 leaves 0x80 for these
// bytes only.
constexpr unsigned char kUtf8Mask = 0xC0;
constexpr unsigned char kUtf8Continuation = 0x80;

const glm::vec4 kStandingBackground{0.62f, 0.22f, 0.04f, 0.94f};
const glm::vec4 kNoticeBackground{0.05f, 0.06f, 0.08f, 0.9f};
const glm::vec4 kNoticeText{1.0f, 0.85f, 0.35f, 1.0f};

// Cuts a word longer than a line, after a '/' where there is one (paths are the long words).
std::vector<std::string> cutWord(std::string word, std::size_t columns) {
    // `columns` must be at least 1, which draw() sees to; each pass then cuts off at least one
    // byte and the loop ends.
    std::vector<std::string> pieces;
    while (word.size() > columns) {
        // With 10 columns "/home/user/save.dat" becomes "/home/", "user/" and "save.dat". A slash
        // at index 0 does not count, or the first piece would be a lone "/".
        const std::size_t slash = word.rfind('/', columns - 1);
        std::size_t cut = slash == std::string::npos || slash == 0 ? columns : slash + 1;
        // Never inside a UTF-8 character: back off its continuation bytes.
        while (cut > 1 && (static_cast<unsigned char>(word[cut]) & kUtf8Mask) == kUtf8Continuation) --cut;
        pieces.push_back(word.substr(0, cut));
        word.erase(0, cut);
    }
    // What is left is pushed even when nothing was cut, so wrap() can call front() on the result.
    pieces.push_back(std::move(word));
    return pieces;
}

// Breaks text at spaces into lines of at most `columns` characters.
std::vector<std::string> wrap(const std::string& text, std::size_t columns) {
    std::vector<std::string> lines;
    // Reading by words turns runs of blanks and line breaks into single spaces; blank text gives
    // no lines at all.
    std::istringstream words(text);
    std::string word;
    std::string line;
    while (words >> word) {
        auto pieces = cutWord(std::move(word), columns);
        // The 1 is the space that would join the word to the line. Sizes are in bytes, so
        // multi-byte characters fill a line sooner.
        if (!line.empty() && line.size() + 1 + pieces.front().size() > columns) {
            lines.push_back(std::move(line));
            line.clear();
        }
        line += (line.empty() ? "" : " ") + pieces.front();
        // The rest of a cut word goes on lines of its own, never joined by a space.
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            lines.push_back(std::move(line));
            line = std::move(pieces[i]);
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace

std::string notSavingLine(const SaveStore& store) {
    // Only a ReadWrite store gets as far as saving(); that line goes away again once saving()
    // returns true.
    switch (store.access()) {
        case SaveAccess::ReadOnly:
            return "Your save can only be read: nothing you do in this run is saved.";
        case SaveAccess::InUse:
            return "Another copy of the game is using your save: nothing you do in this run is saved.";
        case SaveAccess::Refused:
            return "The file given as the save is not one: nothing you do in this run is saved.";
        case SaveAccess::ReadWrite:
            break;
    }
    return store.saving() ? "" : "Progress is not being saved at the moment; the game keeps trying.";
}

void NoticeBoard::post(const std::string& text, double now) {
    m_log << text << '\n';
    // Each notice lasts equally long, so while `now` does not go back the front one runs out
    // first, which expire() relies on.
    m_notices.push_back({text, now + kShowSeconds});
    while (m_notices.size() > kMostShown) m_notices.pop_front();
}

void NoticeBoard::watch(SaveStore& store, double now) {
    expire(now);
    for (auto& text : store.takeNotices()) post(text, now);
    // A kept line hides whatever the store would say.
    std::string standing = m_kept.empty() ? notSavingLine(store) : m_kept;
    // Logged only when the text changes, so calling watch() each frame does not fill the log.
    if (!standing.empty() && standing != m_standing) m_log << standing << '\n';
    m_standing = std::move(standing);
}

void NoticeBoard::expire(double now) {
    while (!m_notices.empty() && m_notices.front().until <= now) m_notices.pop_front();
}

std::vector<std::string> NoticeBoard::shown() const {
    std::vector<std::string> lines;
    if (!m_standing.empty()) lines.push_back(m_standing);
    for (const auto& n : m_notices) lines.push_back(n.text);
    return lines;
}

bool NoticeBoard::shows(const std::string& text) const {
    const auto lines = shown();
    // An empty `text` matches as soon as one line is shown.
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

std::vector<ImmediateGui::Command> NoticeBoard::draw(glm::vec2 size) const {
    std::vector<ImmediateGui::Command> out;
    // In a 1920 by 1080 window the scale is 1.5, the padding 15 and the width 1230, which gives 75
    // columns.
    const float scale = size.y / kReferenceHeight;
    const float pad = kPadding * scale;
    const float width = std::min(size.x - 4.0f * pad, kMostWidth * scale);
    GuiStyle text;
    text.fontSize = kFontSize * scale;
    text.align = TextAlign::Center;
    const float lineHeight = text.fontSize * kLineHeight;
    // The floor of 1 also keeps a very narrow window from casting a negative number to an unsigned
    // type.
    const auto columns =
        static_cast<std::size_t>(std::max(1.0f, (width - 2.0f * pad) / (text.fontSize * kAverageGlyph)));
    const float x = (size.x - width) * 0.5f;
    float y = size.y * kTop;
    // shown() puts the standing line first, so this flag styles the first panel and is cleared
    // after it.
    bool standing = !m_standing.empty();
    for (const auto& entry : shown()) {
        const auto lines = wrap(entry, columns);
        // The one `pad` is split into half above the lines and half below.
        const float height = lineHeight * static_cast<float>(lines.size()) + pad;
        GuiStyle panel;
        panel.background = standing ? kStandingBackground : kNoticeBackground;
        out.push_back({{x, y, width, height}, {}, panel});
        text.bold = standing;
        text.color = standing ? glm::vec4(1.0f) : kNoticeText;
        float lineY = y + pad * 0.5f;
        for (const auto& line : lines) {
            out.push_back({{x + pad, lineY, width - 2.0f * pad, lineHeight}, line, text});
            lineY += lineHeight;
        }
        y += height + kGap * scale;
        standing = false;
    }
    return out;
}

}  // namespace gd
