#pragma once

namespace tolka {

struct WorkingState;
class UserInterface;
class CellStore;
namespace builders {
class SharedReads;
}

// What a table builder works with: the working state (establishment, year, database), the
// user interface for its messages, the cell store of the run and the reads of the entry
// tables that several builders make.
struct GenerationContext {
    WorkingState& state;
    UserInterface& ui;
    CellStore& cells;
    builders::SharedReads& reads;
};

// Whether the generation run goes on to Table 2 and the synthesis.
enum class Next { Continue, Stop };

// The builders of the generation run, called in this order: 1, 1B, 1C, then (unless 1B
// answered Next::Stop) 2 and the synthesis (tables 3 and 4). Each reads the entry tables
// (and the cells of earlier builders of the same run) and writes its cells through
// cells.ecrit_cellule. A builder that stops with a message returns normally (the others' stops
// end only their own table); a database failure throws DbError.
void calcul_tableau1(GenerationContext& context);
// Next::Stop when no key amount is entered: the accounts are not restated yet.
Next calcul_tableau1b(GenerationContext& context);
void calcul_tableau1c(GenerationContext& context);
void calcul_tableau2(GenerationContext& context);
void calcul_synthese(GenerationContext& context);

} // namespace tolka
