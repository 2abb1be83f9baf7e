tolka_add_test(tst_roads tst_roads.cpp GUI)
tolka_add_test(tst_window_sizes tst_window_sizes.cpp GUI)
