tolka_add_test(tst_roads tst_roads.cpp GUI)
tolka_add_test(tst_window_sizes tst_window_sizes.cpp GUI)
tolka_add_test(tst_table_totals tst_table_totals.cpp)
