#pragma once

#include "tables/builders.h"

#include <functional>

namespace tolka {

// The builders a run calls, in order. The real ones by default; tests and the benchmark may
// put others in their place.
struct TableBuilders {
    using Builder = std::function<void(GenerationContext&)>;
    Builder tableau1;
    // Says whether the run goes on to Table 2 and the synthesis.
    std::function<Next(GenerationContext&)> tableau1b;
    Builder tableau1c;
    Builder tableau2;
    Builder synthese;

    static TableBuilders standard();
};

struct GenerationResult {
    // The run went to its end: the tables window is to be shown.
    bool complete = false;
    // A database failure abandoned the run; nothing of it was kept.
    bool failed = false;
    // Messages shown during the run (builder messages and the failure report).
    int messages = 0;
};

// "Elaboration des tableaux": clears the cells of the current establishment and year (and the
// cells without establishment), then calls Table 1, Table 1B and the work-unit table, and,
// unless Table 1B found that the restated accounts are not entered yet (Next::Stop), Table 2
// and the synthesis. The whole run is one transaction committed at its end, so the cells a
// builder wrote before stopping with its message are kept; a database failure rolls it back
// whole, leaving the previous cells, and is reported once. A stored number that no table can
// show (see find_invalid_amount) is reported, "Montant invalide : ...", before any cell is
// cleared, and ends the run. When Table 2's total then differs from Table 1's net total, the
// run ends with a message giving the difference and naming the sub-sections whose distributed
// work units do not add up to those they produced, or that have charges and produced none. The busy pointer shows
// while the run works and is lifted while a message is on screen.
GenerationResult run_generation(WorkingState& state, UserInterface& ui,
                                const TableBuilders& builders = TableBuilders::standard());

} // namespace tolka
