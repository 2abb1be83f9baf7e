# Tests of the database export, judged by the real ZIP programs unzip and 7z.
tolka_sources(zip_tools zip_tools.h zip_tools.cpp)
add_library(tolka_export_testtools STATIC ${zip_tools})
target_link_libraries(tolka_export_testtools PUBLIC tolka_testsupport)
tolka_share_pch(tolka_export_testtools)

tolka_add_test(tst_zip_writer tst_zip_writer.cpp)
target_link_libraries(tst_zip_writer PRIVATE tolka_export_testtools ZLIB::ZLIB)

tolka_add_test(tst_export tst_export.cpp)
target_link_libraries(tst_export PRIVATE tolka_export_testtools)

tolka_add_test(tst_export_window tst_export_window.cpp GUI)
target_link_libraries(tst_export_window PRIVATE tolka_export_testtools)

tolka_add_test(tst_restore tst_restore.cpp)
target_link_libraries(tst_restore PRIVATE tolka_export_testtools)

tolka_add_test(tst_export_faults tst_export_faults.cpp)
target_link_libraries(tst_export_faults PRIVATE tolka_export_testtools)
