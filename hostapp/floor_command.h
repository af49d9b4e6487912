// `hostapp floor`: applies the floor modifier to a base object, evaluates it once and writes
// the floor. The building of the floor is shared with `hostapp render`.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/mesh/mesh.h"
#include "hostapp/plugin_loading.h"
#include "hostapp/scene.h"

class INode;
class Modifier;

namespace hostapp {

struct FloorOptions {
    // OBJ file of the base; the default rectangle when absent.
    std::optional<std::string> basePath;
    // Where the floor goes; nothing is written when absent.
    std::optional<std::string> outPath;
    // The modifier's library; DefaultPluginPath() when absent.
    std::optional<std::string> pluginPath;
    // A pattern name for FloorPattern, applied before the assignments.
    std::optional<std::string> pattern;
    // "name=value", applied in this order.
    std::vector<std::string> assignments;
    // The answer to every message box: OK, else Cancel.
    bool answerOk = false;
    // Transforms of the Center sub-object, applied in this order after the assignments, as the
    // host's move, rotate and scale tools apply them.
    struct CenterStep {
        enum Kind { kMove, kRotate, kScale } kind;
        Point3 value{};  // the move; the angle in degrees in x; the scale factor in x
    };
    std::vector<CenterStep> centerSteps;
    // A preset file loaded before the pattern and the assignments, and one written of the
    // floor once it is built; both through the modifier's "Save/Load Presets" rollout.
    std::optional<std::string> presetPath;
    std::optional<std::string> savePresetPath;
};

// Exit statuses of the program.
constexpr int kExitOk = 0;
// A bad option, parameter name or value, an unreadable base, a library that does not load, or
// a failed write.
constexpr int kExitUsage = 2;
// A message box of the modifier was answered Cancel, so it left the base as it was: nothing is
// written.
constexpr int kExitCancelled = 3;

// Walks a command's arguments, each either "--name value" or "--name=value".
class OptionCursor {
  public:
    explicit OptionCursor(const std::vector<std::string>& arguments) : args(arguments) {}
    // Moves to the next argument; false when there is none.
    bool Next();
    // The current option's name, without an inline value.
    const std::string& Name() const { return name; }
    // The current argument as given.
    const std::string& Arg() const { return args[index]; }
    // The current option's value: the inline one, else the next argument (which is consumed).
    // False, with a message in error, when there is none.
    bool Value(std::string& out, std::string& error);

  private:
    const std::vector<std::string>& args;
    std::size_t index = 0;
    bool started = false;
    std::string name;
    std::optional<std::string> inlineValue;
};

enum class OptionResult { kTaken, kUnknown, kFailed };

// Takes the cursor's current option when it is one of the floor's; kUnknown leaves it for the
// caller, kFailed comes with a message in error (a missing value or a bad --answer).
OptionResult ParseFloorOption(OptionCursor& cursor, FloorOptions& options, std::string& error);

// Parses the arguments after "floor". False, with a message in error, for an unknown option, a
// missing option value or a bad --answer.
bool ParseFloorOptions(const std::vector<std::string>& args, FloorOptions& options,
                       std::string& error);

// A floor built as the host builds one: the modifier's library loaded, a new modifier applied
// to the base with the options' parameters, the pipeline evaluated once at the current time.
// It keeps the library, the modifier and the evaluated object alive until Release.
class FloorBuild {
  public:
    FloorBuild() = default;
    ~FloorBuild() { Release(); }
    FloorBuild(const FloorBuild&) = delete;
    FloorBuild& operator=(const FloorBuild&) = delete;

    const Mesh& Floor() const { return scene->Result(); }
    INode& Node() { return scene->Node(); }
    // The map channel that holds the boards' texture coordinates (the modifier's UVChannel),
    // -1 when the modifier has no such parameter.
    int UVChannel() const { return uvChannel; }
    // The seconds the modifier took.
    double Seconds() const { return seconds; }
    // The floor's boards (CountBoards), counted once per evaluation.
    int Boards() const;
    // The applied modifier, for the host's editing calls; null before a build.
    Modifier* GetModifier() { return modifier; }
    // Evaluates the pipeline again at the current time, as the host does after a change.
    void Reevaluate();
    // A message box of the modifier was answered Cancel: the floor is the base, not boards.
    bool Cancelled() const { return cancelled; }
    // As the host at exit: the evaluated object and the modifier go, then the library is told
    // to shut down and is unloaded. Nothing is left to use afterwards.
    void Release();

  private:
    friend bool BuildFloor(const FloorOptions& options, FloorBuild& build, std::string& error);

    PluginClass plugin;
    Modifier* modifier = nullptr;
    std::unique_ptr<Scene> scene;
    int uvChannel = -1;
    double seconds = 0.0;
    mutable std::optional<int> boards;
    bool cancelled = false;
};

// The heap an evaluation of the floor modifier (its parameters in block) on base is likely to
// need at its peak, for the memory made ready before it: never more than the floors the
// board-count warning lets through unasked need.
double ExpectedEvaluationBytes(IParamBlock2& block, const Mesh& base);

// Builds the floor of the options (--out is not looked at). Message boxes are printed on
// stdout and answered as the options say. False, with a message in error, for an unknown
// pattern, an unreadable base, a library that does not load or a parameter that cannot be set.
bool BuildFloor(const FloorOptions& options, FloorBuild& build, std::string& error);

// The summary line of a built floor: "boards B, vertices V, faces F, seconds S", B counting
// boards (CountBoards). When there are more boards than material ids, the line goes on to say
// that boards share ids and that each OBJ group holds all boards of its id.
void PrintFloorSummary(const FloorBuild& build);

// The line on stderr and the exit status when a message box was answered Cancel.
int ReportCancelled();

// Runs the command: prints each message box the modifier shows and the summary line on
// stdout, and an error as one line on stderr. Returns the exit status.
int RunFloor(const FloorOptions& options);

// The usage text of the command.
const char* FloorUsage();

}  // namespace hostapp
