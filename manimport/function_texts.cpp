/*
 * Cuts text into segments in one pass at construction, so that a later lookup only joins the
 * segments recorded for a name. Words go to the segment opened last, and a name with "()" at the
 * start of a sentence opens a new one. Sentences without such a name therefore stay with the
 * function before them, even across pieces.
 */
#include "function_texts.h"

#include <cctype>

namespace {

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A sentence's opening function name: "strncpy()", "openat():", "creat(),".
std::string labelName(const std::string& word) {
    std::size_t open = word.find("()");
    // An empty result means the word is no label; a bare "()" has no name to give.
    if (open == std::string::npos || open == 0) return "";
    for (std::size_t i = 0; i < open; ++i)
        if (!isWordChar(word[i])) return "";
    // Only punctuation may follow the brackets: "openat():" gives "openat", while "openat()s"
    // gives nothing.
    for (std::size_t i = open + 2; i < word.size(); ++i)
        if (word[i] != ',' && word[i] != ':' && word[i] != '.' && word[i] != ';') return "";
    return word.substr(0, open);
}

}  // namespace

std::vector<std::string> wordsOf(const std::string& text, bool slash) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t' || (slash && c == '/')) {
            // Runs of blanks yield no empty words, which the constructor relies on when it takes
            // w[0] and w.back().
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

FunctionTexts::FunctionTexts(const std::vector<std::string>& pieces) {
    // Each piece (a paragraph, with its tags in front) opens a sentence.
    segments_.emplace_back();
    for (const auto& piece : pieces) {
        bool sentenceStart = true;
        bool inLabels = false;
        std::string labels;  // the names opening a sentence, held until it is clear they are part of it
        for (const auto& w : wordsOf(piece)) {
            std::string name = labelName(w);
            bool connector = inLabels && (w == "and" || w == "or");
            std::string& text = segments_.back();
            if (!name.empty() && (sentenceStart || inLabels)) {
                if (!inLabels) segments_.emplace_back();
                inLabels = true;
                std::vector<std::size_t>& of = segmentsOf_[name];
                // Names listed together share one segment; a name repeated in the list gets its
                // index once, so about() does not repeat the text.
                if (of.empty() || of.back() != segments_.size() - 1) of.push_back(segments_.size() - 1);
                // Taken afresh, because emplace_back may have moved the segments and left `text`
                // dangling.
                std::string& own = segments_.back();
                labels += (labels.empty() && own.empty() ? "" : " ") + w;
                // A colon settles that the names belong to the text, so they are kept whatever
                // word follows.
                if (w.back() == ':') {
                    own += labels;
                    labels.clear();
                    inLabels = false;
                    sentenceStart = false;
                }
                continue;
            }
            if (connector) {
                labels += " " + w;
                continue;
            }
            if (inLabels) {
                // Names set as a heading ("strcpy() strcat()" over "These
                // functions return dst.") are no part of the sentence.
                if (!std::isupper(static_cast<unsigned char>(w[0]))) text += labels;
                labels.clear();
                inLabels = false;
            }
            text += (text.empty() ? "" : " ") + w;
            char last = w.back();
            sentenceStart = last == '.' || last == '!' || last == '?' || last == ':';
        }
        // Names that end a piece have no next word to decide on them and are kept.
        segments_.back() += labels;
    }
}

std::string FunctionTexts::about(const std::string& function) const {
    // The constructor makes segment 0 even for no pieces, so this index is valid; an unknown name
    // gets this part alone.
    std::string out = segments_[0];
    auto of = segmentsOf_.find(function);
    if (of != segmentsOf_.end())
        for (std::size_t i : of->second) out += (out.empty() ? "" : " ") + segments_[i];
    return out;
}
