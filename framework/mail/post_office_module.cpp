// The program's post office: a static module, so that it registers before the module passes run.
#include "framework/mail/post_office.h"

cPostOffice gPostOffice;
