// TSpeechModule with a govcapi.dll that would hang or kill the loader: a FIFO, a link to a
// terminal, a copy cut short by an interrupted copy, a copy of full length but damaged (its end
// zeros, its hash table or dynamic section broken), a module whose load faults or loops. At
// either place it is passed over as a file that is not there or does not load, and the search
// goes on to the second place.
#include "speech/SpeechModule.h"

#include "tests/fixtures/ElfCutPoints.h"
#include "tests/fixtures/ElfDamage.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/VoiceLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using TLog = std::vector<TVoiceLogEntry>;

struct TFault {
    std::string what;
    std::function<void(const fs::path& module)> place;
};

std::vector<TFault> Faults() {
    std::vector<TFault> faults = {
        {"a FIFO", [](const fs::path& module) { ASSERT_EQ(mkfifo(module.c_str(), 0600), 0); }},
        {"a link to /dev/tty",
         [](const fs::path& module) { fs::create_symlink("/dev/tty", module); }},
    };
    for (const TCutPoint& cut : ElfCutPoints(LINTUVO_LOGGING_VOICE_MODULE)) {
        faults.push_back({"a module cut short " + cut.where, [cut](const fs::path& module) {
                              CopyCutShort(LINTUVO_LOGGING_VOICE_MODULE, module, cut.size);
                          }});
    }
    for (const TElfDamage& damage : FatalElfDamages()) {
        faults.push_back({"a module with " + damage.what, [damage](const fs::path& module) {
                              damage.make(LINTUVO_LOGGING_VOICE_MODULE, module, damage.offset);
                          }});
    }
    // Zeros from the middle of the code on: the relocations and the dynamic section are gone.
    faults.push_back({"a module whose end is zeros", [](const fs::path& module) {
                          for (const TElfDamage& damage : ElfDamages(LINTUVO_LOGGING_VOICE_MODULE))
                              if (damage.what.find("executable PT_LOAD") != std::string::npos)
                                  damage.make(LINTUVO_LOGGING_VOICE_MODULE, module, damage.offset);
                          ASSERT_TRUE(fs::exists(module));
                      }});
    for (const char* broken :
         {LINTUVO_FAULTING_LOAD_VOICE_MODULE, LINTUVO_LOOPING_LOAD_VOICE_MODULE})
        faults.push_back({std::string("the module ") + broken,
                          [broken](const fs::path& module) { fs::copy_file(broken, module); }});
    return faults;
}

class SpeechModuleFileFaultTest : public testing::Test {
protected:
    SpeechModuleFileFaultTest()
        : installed_(UseDriveC(drive_.Path()) / "going32"), current_(folder_.Path()) {
        fs::create_directories(installed_);
    }

    static void Clear(const fs::path& folder) {
        fs::remove(folder / "govcapi.dll");
        fs::remove(folder / "govcapi.log");
        fs::remove(folder / "govcapi.probe.log");
    }

    // Loads, speaks once and unloads; whether a module was loaded.
    static bool LoadAndSpeak() {
        TSpeechModule module;
        module.Load();
        const bool loaded = module.IsLoaded();
        module.Speak("1");
        module.Unload();
        return loaded;
    }

    TTempFolder drive_;
    TTempFolder folder_;
    fs::path installed_;
    TCurrentDirectory current_;
};

TEST_F(SpeechModuleFileFaultTest, AtTheFirstPlaceTheSearchGoesOnToTheSecond) {
    for (const TFault& fault : Faults()) {
        SCOPED_TRACE(fault.what);
        fault.place(installed_ / "govcapi.dll");
        fs::copy_file(LINTUVO_LOGGING_VOICE_MODULE, folder_.Path() / "govcapi.dll");
        EXPECT_TRUE(LoadAndSpeak());
        EXPECT_EQ(ReadVoiceCalls(folder_.Path() / "govcapi.log"),
                  (TLog{StopSpeechEntry(), SpeechTextEntry("1"), StopSpeechEntry()}));
        Clear(installed_);
        Clear(folder_.Path());
    }
}

TEST_F(SpeechModuleFileFaultTest, AloneAtEitherPlaceTheModuleStaysNotLoaded) {
    for (const fs::path& folder : {installed_, folder_.Path()}) {
        for (const TFault& fault : Faults()) {
            SCOPED_TRACE(fault.what + " in " + folder.string());
            fault.place(folder / "govcapi.dll");
            EXPECT_FALSE(LoadAndSpeak());
            Clear(folder);
        }
    }
}

} // namespace
