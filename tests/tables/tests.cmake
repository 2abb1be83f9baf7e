# Tests of the table store, the run, the builders, the renderer and the tables window.
tolka_add_test(tst_generation tst_generation.cpp table_fixture.h)
tolka_add_test(tst_cell_store tst_cell_store.cpp table_fixture.h)
tolka_add_test(tst_rendering tst_rendering.cpp table_fixture.h)
tolka_add_test(tst_tables_window tst_tables_window.cpp table_fixture.h GUI)
tolka_add_test(tst_tables_cli tst_tables_cli.cpp table_fixture.h)

# The builders: small establishments whose expected cells are written out.
tolka_sources(builder_fixture builder_fixture.h builder_fixture.cpp)
add_library(tolka_builder_fixture STATIC ${builder_fixture})
target_link_libraries(tolka_builder_fixture PUBLIC tolka_testsupport)
tolka_share_pch(tolka_builder_fixture)
foreach(table table1 table1b table1c table2 synthese)
  tolka_add_test(tst_builders_${table} tst_builders_${table}.cpp)
  target_link_libraries(tst_builders_${table} PRIVATE tolka_builder_fixture)
endforeach()
