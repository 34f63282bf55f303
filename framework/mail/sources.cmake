list(APPEND FRAMEWORK_SOURCES mail/post_office.cpp mail/mailbox.cpp mail/post_office_module.cpp)
list(APPEND FRAMEWORK_TESTS tests/mail_test.cpp)
# The program's post office is a static module: kept out of unity batches, so that a test executable
# that uses the mail classes does not pull it (and its module registration) in with them.
set_source_files_properties(mail/post_office_module.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
