// Placeholder builders until the real ones land: they write nothing.
#include "tables/builders.h"

namespace tolka {

void calcul_tableau1(GenerationContext&) {}
void calcul_tableau1b(GenerationContext&) {}
void calcul_tableau1c(GenerationContext&) {}
void calcul_tableau2(GenerationContext&) {}
void calcul_synthese(GenerationContext&) {}

} // namespace tolka
