// Gives the control board's encoder outputs and digital I/Os that their
// description left without connector the connectors of the standard wiring.
#pragma once

class CDigitalIoCfgGroup;
class CEEOCfgGroup;

// Encoder outputs without A, B and Z I/Os get them from their connector (22:
// 1, 2; 23: 3, 4, 5); I/Os with connector 0 get theirs from type and number.
// Combinations without a standard are logged and left alone.
void FillDefaultConnectors(CDigitalIoCfgGroup& digital_io, CEEOCfgGroup& eeo);
