// The Qt backend's one crossing between the program's code page 950 texts and Qt's strings.
#pragma once

#include <QString>

#include <optional>
#include <string>

// Throws Exception when the bytes are not code page 950.
QString ToQt(const std::string& cp950);
// Nothing when code page 950 cannot hold the text.
std::optional<std::string> FromQt(const QString& text);
