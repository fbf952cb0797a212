#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

// A temporary folder of the benchmark run's own, removed when it goes, so that two runs of one
// program side by side never share or remove each other's files.
class BenchFolder {
public:
    explicit BenchFolder(std::string_view name)
    {
        std::string pattern
            = (std::filesystem::temp_directory_path() / ("jobclient-" + std::string(name) + "-bench-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        path_ = pattern;
    }

    ~BenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
