// "DLGEDITAPI": the help-file mappings of section "details" in quilldex.ini,
// listed as key=value, added, modified and deleted. Every change is written
// at once and the list is then read again from the file, so it always shows
// what the file holds; a Modify that changes nothing writes nothing.
#pragma once

#include "config_services.h"

#include "platform/win16.h"
#include "ui/dialog_object.h"

#include <string>
#include <vector>

class HelpMapEditor : public DialogObject {
public:
    static constexpr const char* kSection = "details";

    explicit HelpMapEditor(ConfigServices& services);

    void run(HWND owner);

    // The mappings as the file holds them, keys in file order.
    struct Mapping {
        std::string key;
        std::string value;
    };
    static std::vector<Mapping> readMappings(const std::string& iniPath);

private:
    BOOL initialise(HWND focus) override;
    BOOL handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void fill();
    void select(const std::string& key);
    bool selected(Mapping& out) const;
    void add();
    void modify();
    void remove();
    bool write(const std::string& key, const char* value);
    // True when the key names no other mapping, or the user lets it be replaced.
    bool mayReplace(const std::string& key, const std::string& oldKey);

    ConfigServices& services_;
    HWND list_{};
};

// The setup dialog's &Edit API list.
void runHelpMapEditor(HWND owner, ConfigServices& services);
