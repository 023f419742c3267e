// The topics of the check in their order, and the worker that runs them.
#include "check/topics.h"

#include <algorithm>
#include <iostream>

#include "isolation/isolation.h"

namespace fictif::probe {

const std::vector<Topic>& check_topics()
{
    static const std::vector<Topic> topics = {
        {"device", "device", "", &Checker::device},
        {"export", "exports", "names present", &Checker::exports},
#ifdef _WIN32
        {"alias", "aliases", "decorated names at their plain name's entry", &Checker::aliases},
#endif
        {"read-back", "read-backs", "", &Checker::read_backs},
#if defined(_WIN32) && defined(__i386__)
        {"stack", "stack balance", "functions keep their calling convention", &Checker::stack_balance},
#endif
        {"text", "texts", "text results non-null and terminated", &Checker::texts},
        {"input", "inputs", "input readings answer and agree across flavours", &Checker::inputs},
        {"output", "outputs", "writes answer what the output stores, and read it back", &Checker::outputs},
        {"error value", "error values", "answers for channels out of range are the error values", &Checker::error_values},
        {"floating point", "floating point", "calls raise no exception under a Pascal host's settings", &Checker::floating_point},
        {"restore", "restore", "outputs put back as read at the start", &Checker::restore_outputs},
        {"threads", "threads", "answers from many threads as from one", &Checker::threads},
        {"reload", "reload", "answers and holdings alike across loads", &Checker::reload},
        {"timing", "timing", "", &Checker::timing},
    };
    return topics;
}

namespace {
std::size_t index_of(void (Checker::*checks)())
{
    const auto& t = check_topics();
    return static_cast<std::size_t>(std::find_if(t.begin(), t.end(), [&](const Topic& x) { return x.checks == checks; }) - t.begin());
}
}  // namespace

bool puts_back_first(std::size_t topic)
{
    return topic > index_of(&Checker::read_backs) && topic < index_of(&Checker::restore_outputs);
}

void run_check_topics(std::optional<Driver>& loaded, const std::string& path, const CheckState& state, const CheckOptions& options)
{
    Checker c(loaded, path, options, state);
    c.count_channels();
    const auto& all = host::catalogue::functions();
    const bool first_worker = state.progress.topic == 0 && state.progress.next_call == 0;
    if (options.exercise_outputs && first_worker &&
        std::any_of(all.begin(), all.end(), [&](const host::catalogue::Function& f) { return writes(f) && c.exported(f.name); }))
        std::cerr << "fictif-probe: check writes to the outputs and relays (--exercise-outputs), and puts back what it read from them first\n";
    // After a fault, what the outputs held at the start is put back before
    // the check goes on.
    if (options.exercise_outputs && !first_worker && puts_back_first(state.progress.topic)) {
        isolation::report({"topic", std::to_string(state.progress.topic)});
        c.put_back_outputs_alone();
    }
    const auto& topics = check_topics();
    for (std::size_t i = state.progress.topic; i < topics.size(); ++i)
        c.run(i, topics[i].detail, topics[i].summary, topics[i].what, topics[i].checks);
    isolation::set_resume_point("");
    isolation::report({"done", ""});
}

}  // namespace fictif::probe
