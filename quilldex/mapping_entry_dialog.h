// "DLGAPIADD": one help-file mapping, an API/version text and the help file
// it opens. OK takes both trimmed; a key that is blank, holds '=' or a line
// break, or begins with '[' or ';' is refused (it would name another key or
// a section in the settings file), as is a help file with a line break.
#pragma once

#include "config_services.h"

#include "platform/win16.h"
#include "ui/dialog_object.h"

#include <string>

class MappingEntryDialog : public DialogObject {
public:
    // Empty for Add; the entry's key and value for Modify.
    MappingEntryDialog(ConfigServices& services, std::string key, std::string value);

    // True after OK; key() and value() then hold what was typed, trimmed.
    bool run(HWND owner);
    const std::string& key() const { return key_; }
    const std::string& value() const { return value_; }

    // True when the settings file can hold it as one key (or one value) of its own.
    static bool acceptableKey(const std::string& key);
    static bool acceptableValue(const std::string& value);

private:
    BOOL initialise(HWND focus) override;
    BOOL handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void accept();
    std::string fieldText(int id) const;

    ConfigServices& services_;
    std::string key_;
    std::string value_;
};
