#include "firmware/DirectUploadSequence.h"

// Not yet able to upload: both sequences end at once with the general failure status.
int CDirectUploadSequence::RunClassic(int, int, const QString&) {
    m_report.ShowStatus(5);
    return 5;
}

int CDirectUploadSequence::RunVelor(int, int, bool, const QString&) {
    m_report.ShowStatus(5);
    return 5;
}
