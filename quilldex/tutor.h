// Tips shown once each, the first time the user reaches a place: a choice
// box with the instructor's picture. Which topics have been seen is kept in
// section "tutor" of the settings file ("ntopics", "learned"), so a tip stays
// learned after a restart; "Go Away" silences them all until "Rock...".
#pragma once

#include "platform/win16.h"

#include <cstdint>
#include <string>

class Tutor {
public:
    // Topics the program asks for run up to 11, so the default count has a
    // letter for each.
    static constexpr int kDefaultTopicCount = 12;
    // What a stored count outside 1..kMaxTopicCount becomes.
    static constexpr int kFallbackTopicCount = 10;
    static constexpr int kMaxTopicCount = 1000;

    Tutor(std::string settingsFile, std::string picture);
    // Closes a tip still open.
    ~Tutor();
    Tutor(const Tutor&) = delete;
    Tutor& operator=(const Tutor&) = delete;

    // Shows the topic's tip over the window unless it is learned or the tutor is silenced.
    void showTip(HWND window, int topic);
    // Every topic new again and the tutor speaking; written when a tip closes.
    void reset();

    bool silenced() const { return silenced_; }
    const std::string& learned() const { return learned_; }
    HWND tipBox() const { return tipBox_; }
    int topicCount() const { return topicCount_; }

private:
    static void answered(void* self, int code);
    void onAnswer(int code);
    void markLearned(int topic);
    void writeLearned();

    HWND tipBox_{};
    HWND returnFocus_{};
    std::string settingsFile_;
    std::string picture_;
    bool silenced_ = false;
    int topicCount_ = kDefaultTopicCount;
    std::string learned_;
    int currentTopic_ = 0;
};
