// Cost of the screen model's two hot paths on a form of 200 inputs in 10 containers:
// one focus move across containers with enter and exit handlers, and one key through the
// application's message hook down to the input.
#include "platform/ui/Application.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Panel.h"

#include <benchmark/benchmark.h>

using namespace platform::ui;

namespace {

struct BigForm {
    HeadlessBackend backend;
    Application app{backend};
    Form form{app, "frmGrande"};
    std::vector<Edit*> edits;
    long handlerRuns = 0;

    BigForm()
    {
        for (int p = 0; p < 10; ++p) {
            auto* panel = form.add<Panel>(QString("pan%1").arg(p));
            panel->onEnter = [this] { ++handlerRuns; };
            panel->onExit = [this] { ++handlerRuns; };
            for (int e = 0; e < 20; ++e) {
                auto* edit = panel->add<Edit>(QString("edt%1_%2").arg(p).arg(e));
                edit->onEnter = [this] { ++handlerRuns; };
                edit->onExit = [this] { ++handlerRuns; };
                edit->onChange = [this] { ++handlerRuns; };
                edits.push_back(edit);
            }
        }
        app.setMessageHook(&form, [this](KeyMessage& msg, bool&) {
            if (msg.key == Key::Enter && !app.ctrlHeld())
                msg.key = Key::Tab;
            if (msg.key == Key::FullStop && app.focusedControl() && app.decimalSeparator() == ',')
                msg.key = Key::Comma;
        });
        app.show(form);
    }
};

void BM_FocusMoveAcrossContainers(benchmark::State& state)
{
    BigForm big;
    Edit* a = big.edits.front();
    Edit* b = big.edits.back();
    bool toB = true;
    for (auto _ : state) {
        big.app.focus(toB ? *b : *a);
        toB = !toB;
    }
    benchmark::DoNotOptimize(big.handlerRuns);
    state.counters["handlersPerMove"] = double(big.handlerRuns) / double(state.iterations());
}
BENCHMARK(BM_FocusMoveAcrossContainers);

void BM_KeyThroughHookIntoInput(benchmark::State& state)
{
    BigForm big;
    big.app.focus(*big.edits[100]);
    bool type = true;
    for (auto _ : state) {
        // a full stop made a comma by the hook, then removed again: the text stays short
        big.app.pressKey(type ? Key::FullStop : Key::Backspace);
        type = !type;
    }
    benchmark::DoNotOptimize(big.edits[100]->text());
}
BENCHMARK(BM_KeyThroughHookIntoInput);

void BM_EnterWalksToTheNextInput(benchmark::State& state)
{
    BigForm big;
    for (auto _ : state)
        big.app.pressKey(Key::Enter); // the hook makes it Tab: a walk of the tab order and a move
    benchmark::DoNotOptimize(big.handlerRuns);
}
BENCHMARK(BM_EnterWalksToTheNextInput);

} // namespace

BENCHMARK_MAIN();
