// The demo disc's mini-game packages, read from their text sources as the game reads the built files, so
// that components are tested against the objects our packages really hold.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/engine/feng/fe_package.h"
#include "frontend/engine/feng/fe_package_reader.h"
#include "frontend/engine/tests/fe_package_fixture.h"
#include "game/minigames/tests/fe_test_objects.h"

class DemoPackages {
public:
    ~DemoPackages() {
        for (FEPackage* package : mPackages) {
            delete package;
        }
    }

    // data/demo/minigames/<folder>/<name>.txt; null (with a failure) when it does not read.
    FEPackage* Load(const std::string& folder, const std::string& name) {
        std::ifstream in("data/demo/minigames/" + folder + "/" + name + ".txt");
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_FALSE(text.str().empty()) << name;
        const std::vector<std::uint8_t> file = FEWrite(text.str());
        FEPackageReader reader;
        FEPackage* package = reader.Load(file.data(), file.size(), &mInterface, &mHost, true, true, false);
        EXPECT_NE(package, nullptr) << name << ": " << (reader.GetError() != nullptr ? reader.GetError() : "");
        if (package != nullptr) {
            mPackages.push_back(package);
        }
        return package;
    }

private:
    FERecordingInterface mInterface;
    FETestLibraryHost mHost;
    std::vector<FEPackage*> mPackages;
};
