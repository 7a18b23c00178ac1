#pragma once
// What the faces do with entries and dropped files, the same in every window.

#include <filesystem>
#include <string_view>
#include <vector>

// Whether a browser is the one to open an address: http, https or ftp (in
// any case), "://", and a host.
bool ImBrowserOeffenbar(std::string_view adresse) noexcept;

// What a drop of these local paths analyses: a folder stands for its regular
// files sorted by name (not its sub-folders), anything else for itself. Empty
// when nothing is left to analyse, and the drop is refused.
std::vector<std::filesystem::path> GezogeneLogs(const std::vector<std::filesystem::path>& gezogen);
