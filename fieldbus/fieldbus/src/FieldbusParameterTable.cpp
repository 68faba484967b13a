#include "FieldbusParameterTable.h"

#include <algorithm>

#include "ActionTable/CTable.h"
#include "CCommand.h"
#include "CConnector.h"
#include "CSystemInfo.h"
#include "CControlFactoryParams.h"
#include "CFieldbus.h"
#include "CRunTime.h"
#include "Safety/CSafetyDevice.h"

namespace {

// Cyclic descriptors of the rows that carry one.
constexpr FieldbusCyclicInfo NONE{};
constexpr FieldbusCyclicInfo WRITTEN{FieldbusCyclicInfo::WRITTEN_BY_MASTER, 0, 0, 0, 1};
constexpr FieldbusCyclicInfo WRITTEN_SIGNED{FieldbusCyclicInfo::WRITTEN_BY_MASTER, 0, 1, 0, 1};
constexpr FieldbusCyclicInfo WRITTEN_SIGNED_WIDE{FieldbusCyclicInfo::WRITTEN_BY_MASTER, 0, 1, 1, 1};
constexpr FieldbusCyclicInfo READ_SIGNED{FieldbusCyclicInfo::READ_BY_MASTER, 0, 1, 0, 1};
constexpr FieldbusCyclicInfo READ_WIDE{FieldbusCyclicInfo::READ_BY_MASTER, 0, 0, 1, 1};
constexpr FieldbusCyclicInfo READ_SIGNED_WIDE{FieldbusCyclicInfo::READ_BY_MASTER, 0, 1, 1, 1};

// The block-model exchange keywords AXIS#.TF.FBUS1 to 16 name themselves.
constexpr FieldbusCyclicInfo TfWritten(std::uint16_t id)
{
    return {FieldbusCyclicInfo::WRITTEN_BY_MASTER, id, 1, 1, 1};
}
constexpr FieldbusCyclicInfo TfRead(std::uint16_t id)
{
    return {FieldbusCyclicInfo::READ_BY_MASTER, id, 1, 1, 1};
}

constexpr std::uint32_t Object(std::uint16_t index, std::uint8_t sub_index, std::uint8_t milli_mode = 0)
{
    return FieldbusParameter::MakeObject(index, sub_index, milli_mode);
}

// A row of the block every drive has.
struct SDriveRow
{
    std::uint16_t id;
    std::uint16_t number;
    bool per_axis;
    FieldbusCyclicInfo cyclic = NONE;
    std::uint32_t object = 0;
};

// A per-axis row.
struct SAxisRow
{
    std::uint16_t id;
    std::uint16_t number;
    FieldbusCyclicInfo cyclic = NONE;
    std::uint32_t object = 0;
};

// A row repeated over the elements of a list: the record of element 1.
struct SListRow
{
    std::uint16_t id;
    std::uint16_t number;
    FieldbusCyclicInfo cyclic = NONE;
};

constexpr std::uint16_t ID_FB_FAULTS = 381;
constexpr const char* NAME_DRV_RUNTIME = "DRV.RUNTIME";
constexpr const char* NAME_FB_FAULTS = "FB#.FAULTS";

// Every drive, in this order.
constexpr SDriveRow DRIVE_ROWS[] = {
    {566, 2200, false, NONE, Object(0x4200, 0)},  // IP.DEFAULTINTERFACE
    {559, 2201, false},  // IP.MODE
    {556, 2202, false},  // IP.ADDRESS
    {558, 2203, false},  // IP.GATEWAY
    {564, 2204, false},  // IP.PROTOCOL
    {560, 2205, false},  // IP.RESET
    {561, 2206, false},  // IP.SUBNET
    {293, 2002, false},  // DRV.CLRFAULTS
    {311, 2004, false},  // DRV.RSTVAR
    {320, 2003, false},  // DRV.TYPE
    {310, 2005, false},  // DRV.NVSAVE
    {313, 2007, false},  // DRV.NVLOAD
    {CRunTime::ID_RUNTIME, 2008, false},  // DRV.RUNTIME
    {312, 2009, false},  // DRV.NVCHECK
    {332, 2013, false},  // DRV.REBOOT
    {297, 2014, false},  // DRV.DOWNLOADALLOWED
    {294, 2000, false},  // DRV.DIS
    {296, 2010, false},  // DRV.CUSTOMIDENTIFIER
    {225, 2015, false},  // DRV.ADDUSER
    {226, 2016, false},  // DRV.DELUSER
    {231, 2017, false},  // DRV.LOGOUT
    {227, 2018, false},  // DRV.SETUSERPWD
    {308, 2011, false},  // DRV.NAME
    {315, 2012, false},  // DRV.NVVER
    {295, 2006, false},  // DRV.STOP
    {328, 2021, false},  // DRV.TEMP
    {329, 2019, false},  // DRV.TEMPFTHRESH
    {330, 2020, false},  // DRV.TEMPWTHRESH
    {316, 2022, false},  // DRV.NVCLEAR
    {352, 2023, false},  // DRV.FAULT3008.ACTION
    {336, 2024, false},  // DRV.CPUPERCENT
    {855, 2400, false},  // REGEN.POWER
    {857, 2401, false},  // REGEN.REXT
    {858, 2402, false},  // REGEN.TEXT
    {859, 2403, false},  // REGEN.TYPE
    {862, 2404, false},  // REGEN.WATTEXT
    {856, 2405, false},  // REGEN.POWERFILTERED
    {863, 2406, false, NONE, Object(0x3007, 7)},  // REGEN.TEST
    {866, 2407, false, NONE, Object(0x3007, 8)},  // REGEN.TESTSTATUS
    {864, 2408, false, NONE, Object(0x3007, 9)},  // REGEN.TESTTO
    {865, 2409, false, NONE, Object(0x3007, 10)},  // REGEN.TESTVTHRESH
    {860, 2415, false},  // REGEN.VOLTSHIGH
    {861, 2416, false},  // REGEN.VOLTSLOW
    {889, 2500, false},  // VBUS.VALUE
    {899, 2501, false},  // VBUS.CAP
    {901, 2502, false},  // VBUS.DCOPERATION
    {898, 2503, false},  // VBUS.ICAP
    {897, 2504, false},  // VBUS.ICAPLIMIT
    {1210, 2505, false},  // VBUS.INRUSHOFF
    {1209, 2506, false},  // VBUS.INRUSHON
    {890, 2507, false},  // VBUS.OVFTHRESH
    {892, 2508, false},  // VBUS.OVWTHRESH
    {900, 2509, false},  // VBUS.THREEPHASE
    {891, 2510, false},  // VBUS.UVFTHRESH
    {893, 2511, false},  // VBUS.UVWTHRESH
    {896, 2512, false},  // VBUS.UVMODE
    {1188, 3500, false},  // LOG.SOURCE
    {239, 2700, false},  // DIN.STATES
    {244, 2702, false},  // DOUT.STATES
    {245, 2703, false},  // FBUS.DOUT.STATES
    {685, 2300, false},  // REC.ACTIVE
    {700, 2301, false},  // REC.DONE
    {702, 2302, false},  // REC.GAP
    {704, 2303, false},  // REC.NUMPOINTS
    {705, 2304, false},  // REC.OFF
    {714, 2305, false},  // REC.STOPTYPE
    {715, 2306, false},  // REC.TRIG
    {718, 2307, false},  // REC.TRIGPOS
    {719, 2309, false},  // REC.TRIGSLOPE
    {720, 2310, false},  // REC.TRIGTYPE
    {686, 2312, false},  // REC.CH1
    {687, 2313, false},  // REC.CH2
    {688, 2314, false},  // REC.CH3
    {689, 2315, false},  // REC.CH4
    {690, 2316, false},  // REC.CH5
    {691, 2317, false},  // REC.CH6
    {708, 2318, false},  // REC.RETRIEVEFRMT
    {716, 2319, false},  // REC.TRIGMASK
    {717, 2320, false},  // REC.TRIGPARAM
    {711, 2308, false},  // REC.RETRIEVESIZE
    {676, 2800, false},  // TF.USERBUFFER
    {831, 2900, false},  // HW.FANSPEED#
    {431, 2600, false},  // FBUS.TYPE
    {469, 3302, false},  // CANOPEN.SAMPLEPERIOD
    {822, 50000, true},  // AXIS#.TEST.FAULT1
    {823, 50001, true},  // AXIS#.TEST.FAULT2
    {988, 3700, false},  // MODBUS.CLRERRORS
    {991, 3702, false},  // MODBUS.EN
    {992, 3703, false},  // MODBUS.ENDIAN
    {993, 3704, false},  // MODBUS.ERRORCOUNT
    {994, 3705, false},  // MODBUS.ERRORMODE
    {997, 3706, false},  // MODBUS.KEEPALIVE
    {1001, 3707, false},  // MODBUS.MSGLOG
    {1002, 3708, false},  // MODBUS.RSTMAP
    {1003, 3709, false},  // MODBUS.WATCHDOG
};

// Board types 2, 3 and 4 (the drives): one of each per axis.
constexpr SAxisRow AXIS_ROWS[] = {
    {631, 6307},  // AXIS#.MT.P
    {633, 6309},  // AXIS#.MT.V
    {629, 6311, WRITTEN},  // AXIS#.MT.FEEDRATE
    {621, 6300},  // AXIS#.MT.ACC
    {628, 6304},  // AXIS#.MT.DEC
    {634, 6301},  // AXIS#.MT.CLEAR
    {622, 6302},  // AXIS#.MT.CNTL
    {636, 6303},  // AXIS#.MT.CONTINUE
    {637, 6305},  // AXIS#.MT.MOVE
    {630, 6306},  // AXIS#.MT.MTNEXT
    {632, 6308},  // AXIS#.MT.TNEXT
    {638, 6310},  // AXIS#.MT.VCMD
    {643, 6312},  // AXIS#.MT.CAP
    {635, 6313},  // AXIS#.MT.CLEARALL
    {625, 6314},  // AXIS#.MT.DISALLOWINTERRUPT
    {626, 6315},  // AXIS#.MT.DISALLOWZEROSTARTVEL
    {642, 6316},  // AXIS#.MT.RUNNINGTASK
    {624, 6317},  // AXIS#.MT.TRANSITION
    {623, 6318},  // AXIS#.MT.TYPE
    {641, 6319},  // AXIS#.MT.ACTIONSELECTED
    {666, 5101, WRITTEN},  // AXIS#.FBUS.DEC
    {665, 5100, WRITTEN},  // AXIS#.FBUS.ACC
    {664, 5105},  // AXIS#.FBUS.V
    {663, 5106},  // AXIS#.FBUS.P
    {1312, 5000},  // AXIS#.NAME
    {2, 5300},  // AXIS#.CS.DEC
    {3, 5301},  // AXIS#.CS.STATE
    {1302, 5001},  // AXIS#.ZEROT
    {1304, 5002},  // AXIS#.ZEROV
    {Safety::CSafetySystem::ID_AXIS_ACTIVE, 5003},  // AXIS#.ACTIVE
    {1259, 5004},  // AXIS#.CMDSOURCE
    {1295, 5005},  // AXIS#.DBILIMIT
    {1296, 5035},  // AXIS#.DBILIMITACTUAL
    {1335, 5006},  // AXIS#.DIR
    {1263, 5007},  // AXIS#.DIS
    {1297, 5008},  // AXIS#.DISMODE
    {1298, 5009},  // AXIS#.DISSOURCES
    {1300, 5010},  // AXIS#.DISTO
    {1261, 5011},  // AXIS#.EN
    {1305, 5012},  // AXIS#.ENDEFAULT
    {1306, 5013},  // AXIS#.ICONT
    {1307, 5014},  // AXIS#.IPEAK
    {1258, 5015},  // AXIS#.OPMODE
    {1255, 5016},  // AXIS#.STOP
    {347, 5500},  // AXIS#.GEAR.ACC
    {348, 5501},  // AXIS#.GEAR.DEC
    {345, 5502},  // AXIS#.GEAR.IN
    {349, 5503},  // AXIS#.GEAR.MOVE
    {346, 5504},  // AXIS#.GEAR.OUT
    {344, 5505},  // AXIS#.GEAR.FBSOURCE
    {350, 5506},  // AXIS#.GEAR.STATE
    {343, 5507},  // AXIS#.GEAR.AUTOSTART
    {532, 6100},  // AXIS#.HOME.ACC
    {533, 6101},  // AXIS#.HOME.AUTOMOVE
    {535, 6102},  // AXIS#.HOME.DEC
    {536, 6103},  // AXIS#.HOME.DIR
    {537, 6104, WRITTEN_SIGNED_WIDE},  // AXIS#.HOME.DIST
    {546, 6105},  // AXIS#.HOME.CREEPFACTOR
    {538, 6106},  // AXIS#.HOME.IPEAK
    {540, 6107, WRITTEN},  // AXIS#.HOME.MODE
    {541, 6108},  // AXIS#.HOME.MOVE
    {542, 6109},  // AXIS#.HOME.P
    {543, 6110},  // AXIS#.HOME.PERRTHRESH
    {544, 6111},  // AXIS#.HOME.SET
    {545, 6112},  // AXIS#.HOME.V
    {539, 6113},  // AXIS#.HOME.MAXDIST
    {554, 6114},  // AXIS#.HOME.CLEAR
    {552, 6115},  // AXIS#.HOME.MULTITURNMODE
    {549, 6116},  // AXIS#.HOME.OFFSET
    {550, 6117},  // AXIS#.HOME.OFFSETUSER
    {547, 6118},  // AXIS#.HOME.SWITCHSOURCE
    {548, 6119},  // AXIS#.HOME.SWITCHSTATE
    {553, 6120},  // AXIS#.HOME.SINGLETURNMODE
    {551, 6121},  // AXIS#.HOME.OFFSETUSERLIMIT
    {825, 5600},  // AXIS#.HWLS.NEGSTATE
    {824, 5601},  // AXIS#.HWLS.POSSTATE
    {827, 5602},  // AXIS#.HWLS.NEGSOURCE
    {826, 5603},  // AXIS#.HWLS.POSSOURCE
    {137, 5800},  // AXIS#.FBUS.IL.FF
    {87, 5801},  // AXIS#.IL.CMD
    {88, 5802},  // AXIS#.IL.CMDU
    {93, 5803, READ_SIGNED},  // AXIS#.IL.FB
    {139, 5804},  // AXIS#.IL.FF
    {131, 5805},  // AXIS#.IL.FOLDFTHRESH
    {132, 5806},  // AXIS#.IL.FOLDFTHRESHU
    {133, 5807},  // AXIS#.IL.FOLDWTHRESH
    {135, 5808},  // AXIS#.IL.FRICTION
    {110, 5809},  // AXIS#.IL.IFOLD
    {136, 5810},  // AXIS#.IL.KACCFF
    {140, 5812},  // AXIS#.IL.KVFF
    {101, 5813},  // AXIS#.IL.LIMITN
    {100, 5814},  // AXIS#.IL.LIMITP
    {120, 5815},  // AXIS#.IL.MIFOLD
    {134, 5816},  // AXIS#.IL.OFFSET
    {128, 5817},  // AXIS#.IL.VCMD
    {107, 5820},  // AXIS#.IL.DIFOLD
    {109, 5821},  // AXIS#.IL.FBSOURCE
    {89, 5822},  // AXIS#.IL.CMDACC
    {123, 5823},  // AXIS#.IL.PWMFREQ
    {108, 5825},  // AXIS#.IL.DI2T
    {80, 5826},  // AXIS#.IL.AINSCALE
    {121, 5827},  // AXIS#.IL.MI2T
    {81, 5811},  // AXIS#.IL.AINSOURCE
    {117, 5818},  // AXIS#.IL.BW
    {118, 5819},  // AXIS#.IL.KP
    {119, 5824},  // AXIS#.IL.KPLOOKUP
    {126, 5828},  // AXIS#.IL.PWMQUIET
    {815, 5104, WRITTEN_SIGNED},  // AXIS#.FBUS.IL.CMD
    {103, 5829, WRITTEN},  // AXIS#.FBUS.IL.LIMIT
    {86, 5830},  // AXIS#.IL.CMDMODE
    {94, 5831},  // AXIS#.IL.IUCMDU
    {95, 5832},  // AXIS#.IL.IVCMDU
    {96, 5833},  // AXIS#.IL.SETCMD
    {97, 5834},  // AXIS#.IL.IUCMD
    {98, 5835},  // AXIS#.IL.IVCMD
    {99, 5836},  // AXIS#.IL.IWCMD
    {104, 0},  // AXIS#.IL.TFFF
    {145, 0},  // AXIS#.IL.COMPTABLE.DATA
    {146, 5837},  // AXIS#.IL.COMPTABLE.DATA.SIZE
    {147, 5838},  // AXIS#.IL.COMPTABLE.ENABLE
    {149, 5839},  // AXIS#.IL.COMPTABLE.MAX
    {150, 5840},  // AXIS#.IL.COMPTABLE.MIN
    {151, 5841},  // AXIS#.IL.COMPTABLE.MODULO
    {152, 5842},  // AXIS#.IL.COMPTABLE.MODULOVALUE
    {153, 0},  // AXIS#.IL.COMPTABLE.OUTPUT
    {148, 5845},  // AXIS#.IL.COMPTABLE.INPUT
    {159, 5850},  // AXIS#.IL.COGCOMP.TEACH.ACC
    {161, 5851},  // AXIS#.IL.COGCOMP.TEACH.DEC
    {168, 5852},  // AXIS#.IL.COGCOMP.TEACH.V
    {167, 5853},  // AXIS#.IL.COGCOMP.TEACH.STATUS
    {162, 5856},  // AXIS#.IL.COGCOMP.TEACH.MOVE
    {163, 5854},  // AXIS#.IL.COGCOMP.TEACH.POSEND
    {164, 5855},  // AXIS#.IL.COGCOMP.TEACH.POSSTART
    {156, 5860},  // AXIS#.IL.COGCOMP.MOVETOSTART.ACC
    {157, 5861},  // AXIS#.IL.COGCOMP.MOVETOSTART.DEC
    {158, 5862},  // AXIS#.IL.COGCOMP.MOVETOSTART.V
    {155, 5863},  // AXIS#.IL.COGCOMP.MOVETOSTART.MOVE
    {173, 5864},  // AXIS#.IL.COGCOMP.AUTOSIZE
    {144, 5844},  // AXIS#.IL.COMMANGLE
    {605, 6200},  // AXIS#.MOTOR.AUTOSET
    {568, 6201},  // AXIS#.MOTOR.BRAKE
    {570, 6202},  // AXIS#.MOTOR.BRAKECONTROL
    {583, 6203},  // AXIS#.MOTOR.CTF0
    {574, 6204},  // AXIS#.MOTOR.ICONT
    {575, 6205},  // AXIS#.MOTOR.IDDATAVALID
    {577, 6206},  // AXIS#.MOTOR.INERTIA
    {579, 6207},  // AXIS#.MOTOR.IPEAK
    {585, 6208},  // AXIS#.MOTOR.KT
    {580, 6209},  // AXIS#.MOTOR.LQLL
    {587, 6210},  // AXIS#.MOTOR.PHASE
    {588, 6211},  // AXIS#.MOTOR.PITCH
    {589, 6212},  // AXIS#.MOTOR.POLES
    {594, 6213},  // AXIS#.MOTOR.R
    {596, 6243},  // AXIS#.MOTOR.RSOURCE
    {597, 6214},  // AXIS#.MOTOR.RTYPE
    {569, 6215},  // AXIS#.MOTOR.TBRAKEAPP
    {572, 6216},  // AXIS#.MOTOR.TBRAKERLS
    {599, 6217},  // AXIS#.MOTOR.TEMP
    {601, 6218},  // AXIS#.MOTOR.TEMPFAULT
    {602, 6219},  // AXIS#.MOTOR.TEMPWARN
    {603, 6220},  // AXIS#.MOTOR.TYPE
    {598, 6221},  // AXIS#.MOTOR.VMAX
    {604, 6222},  // AXIS#.MOTOR.VOLTMAX
    {573, 6223},  // AXIS#.MOTOR.TBRAKETO
    {615, 6224},  // AXIS#.MOTOR.BRAKEIMM
    {593, 6225},  // AXIS#.MOTOR.VOLTMIN
    {591, 6226},  // AXIS#.MOTOR.VOLTRATED
    {586, 6237},  // AXIS#.MOTOR.NAME
    {592, 6227},  // AXIS#.MOTOR.VRATED
    {595, 6228},  // AXIS#.MOTOR.IMTR
    {576, 6229},  // AXIS#.MOTOR.IMID
    {581, 6230},  // AXIS#.MOTOR.LDLL
    {582, 6231},  // AXIS#.MOTOR.LISAT
    {609, 6232},  // AXIS#.MOTOR.IDMAX
    {610, 6233},  // AXIS#.MOTOR.PHSADVK1
    {611, 6234},  // AXIS#.MOTOR.PHSADVK2
    {600, 6235},  // AXIS#.MOTOR.TEMPC
    {614, 6236},  // AXIS#.MOTOR.FIELDWEAKENING
    {619, 6238},  // AXIS#.MOTOR.BRAKEPOWERDELAY
    {618, 6239},  // AXIS#.MOTOR.BRAKEPOWERLOW
    {617, 6240},  // AXIS#.MOTOR.BRAKEPOWERSAVING
    {584, 6241},  // AXIS#.MOTOR.KE
    {590, 6242},  // AXIS#.MOTOR.SERIALNUM
    {620, 6244},  // AXIS#.MOTOR.TEMPSOURCE
    {606, 6245},  // AXIS#.MOTOR.DISAUTOSET
    {647, 7700, TfRead(647)},  // AXIS#.TF.FBUS1
    {648, 7701, TfRead(648)},  // AXIS#.TF.FBUS2
    {649, 7702, TfRead(649)},  // AXIS#.TF.FBUS3
    {650, 7703, TfRead(650)},  // AXIS#.TF.FBUS4
    {651, 7704, TfRead(651)},  // AXIS#.TF.FBUS5
    {652, 7705, TfRead(652)},  // AXIS#.TF.FBUS6
    {653, 7706, TfRead(653)},  // AXIS#.TF.FBUS7
    {654, 7707, TfRead(654)},  // AXIS#.TF.FBUS8
    {655, 7708, TfRead(655)},  // AXIS#.TF.FBUS9
    {656, 7709, TfRead(656)},  // AXIS#.TF.FBUS10
    {657, 7710, TfRead(657)},  // AXIS#.TF.FBUS11
    {658, 7711, TfRead(658)},  // AXIS#.TF.FBUS12
    {659, 7712, TfRead(659)},  // AXIS#.TF.FBUS13
    {660, 7713, TfRead(660)},  // AXIS#.TF.FBUS14
    {661, 7714, TfRead(661)},  // AXIS#.TF.FBUS15
    {662, 7715, TfRead(662)},  // AXIS#.TF.FBUS16
    {647, 7600, TfWritten(647)},  // AXIS#.TF.FBUS1
    {648, 7601, TfWritten(648)},  // AXIS#.TF.FBUS2
    {649, 7602, TfWritten(649)},  // AXIS#.TF.FBUS3
    {650, 7603, TfWritten(650)},  // AXIS#.TF.FBUS4
    {651, 7604, TfWritten(651)},  // AXIS#.TF.FBUS5
    {652, 7605, TfWritten(652)},  // AXIS#.TF.FBUS6
    {653, 7606, TfWritten(653)},  // AXIS#.TF.FBUS7
    {654, 7607, TfWritten(654)},  // AXIS#.TF.FBUS8
    {655, 7608, TfWritten(655)},  // AXIS#.TF.FBUS9
    {656, 7609, TfWritten(656)},  // AXIS#.TF.FBUS10
    {657, 7610, TfWritten(657)},  // AXIS#.TF.FBUS11
    {658, 7611, TfWritten(658)},  // AXIS#.TF.FBUS12
    {659, 7612, TfWritten(659)},  // AXIS#.TF.FBUS13
    {660, 7613, TfWritten(660)},  // AXIS#.TF.FBUS14
    {661, 7614, TfWritten(661)},  // AXIS#.TF.FBUS15
    {662, 7615, TfWritten(662)},  // AXIS#.TF.FBUS16
    {796, 5900},  // AXIS#.PL.CMD
    {798, 5901, READ_SIGNED_WIDE},  // AXIS#.PL.ERR
    {807, 5902},  // AXIS#.PL.ERRFTHRESH
    {808, 5903},  // AXIS#.PL.ERRWTHRESH
    {783, 5904},  // AXIS#.PL.FB
    {785, 5905},  // AXIS#.PL.FBSOURCE
    {790, 5906},  // AXIS#.PL.INTOUTMAX
    {792, 5907},  // AXIS#.PL.KI
    {791, 5908},  // AXIS#.PL.KP
    {842, 5909},  // AXIS#.PL.MODP1
    {843, 5910},  // AXIS#.PL.MODP2
    {845, 5911},  // AXIS#.PL.MODPDIR
    {844, 5912},  // AXIS#.PL.MODPEN
    {780, 5913},  // AXIS#.PL.AINSCALE
    {781, 5915},  // AXIS#.PL.AINSOURCE
    {793, 5916},  // AXIS#.PL.KITHRESH
    {809, 5917},  // AXIS#.PL.OFFSET
    {795, 5921},  // AXIS#.PL.CMD.TFOFFSET
    {797, 5922},  // AXIS#.PL.CMD.FBUSOFFSET
    {794, 5920},  // AXIS#.PL.CMD.OFFSET
    {784, 5923},  // AXIS#.PL.FB.TFOFFSET
    {879, 6400},  // AXIS#.SM.I1
    {880, 6401},  // AXIS#.SM.I2
    {885, 6402},  // AXIS#.SM.MODE
    {886, 6403},  // AXIS#.SM.MOVE
    {881, 6404},  // AXIS#.SM.T1
    {882, 6405},  // AXIS#.SM.T2
    {883, 6406, NONE, Object(0x500E, 6)},  // AXIS#.SM.V1
    {884, 6407, NONE, Object(0x500E, 7)},  // AXIS#.SM.V2
    {877, 6408, NONE, Object(0x500E, 8)},  // AXIS#.SM.ACC
    {878, 6409, NONE, Object(0x500E, 9)},  // AXIS#.SM.DEC
    {846, 6500},  // AXIS#.SWLS.EN
    {848, 6501},  // AXIS#.SWLS.LIMIT0
    {849, 6502},  // AXIS#.SWLS.LIMIT1
    {847, 6503},  // AXIS#.SWLS.STATE
    {925, 6600},  // AXIS#.UNIT.ACCLINEAR
    {930, 6601},  // AXIS#.UNIT.ACCROTARY
    {928, 6602},  // AXIS#.UNIT.PIN
    {926, 6603},  // AXIS#.UNIT.PLINEAR
    {929, 6604},  // AXIS#.UNIT.POUT
    {931, 6605},  // AXIS#.UNIT.PROTARY
    {927, 6606},  // AXIS#.UNIT.VLINEAR
    {932, 6607},  // AXIS#.UNIT.VROTARY
    {924, 6608},  // AXIS#.UNIT.LABEL
    {751, 6000},  // AXIS#.VL.ARPF1
    {756, 6001},  // AXIS#.VL.ARPF2
    {761, 6002},  // AXIS#.VL.ARPF3
    {766, 6003},  // AXIS#.VL.ARPF4
    {752, 6004},  // AXIS#.VL.ARPQ1
    {757, 6005},  // AXIS#.VL.ARPQ2
    {762, 6006},  // AXIS#.VL.ARPQ3
    {767, 6007},  // AXIS#.VL.ARPQ4
    {750, 6008},  // AXIS#.VL.ARTYPE1
    {755, 6009},  // AXIS#.VL.ARTYPE2
    {760, 6010},  // AXIS#.VL.ARTYPE3
    {765, 6011},  // AXIS#.VL.ARTYPE4
    {753, 6012},  // AXIS#.VL.ARZF1
    {758, 6013},  // AXIS#.VL.ARZF2
    {763, 6014},  // AXIS#.VL.ARZF3
    {768, 6015},  // AXIS#.VL.ARZF4
    {754, 6016},  // AXIS#.VL.ARZQ1
    {759, 6017},  // AXIS#.VL.ARZQ2
    {764, 6018},  // AXIS#.VL.ARZQ3
    {769, 6019},  // AXIS#.VL.ARZQ4
    {138, 6020},  // AXIS#.FBUS.VL.FF
    {729, 6021},  // AXIS#.VL.CMD
    {730, 6022},  // AXIS#.VL.CMDU
    {741, 6023},  // AXIS#.VL.ERR
    {732, 6024},  // AXIS#.VL.FB
    {735, 6025},  // AXIS#.VL.FBFILTER
    {737, 6026},  // AXIS#.VL.FBSOURCE
    {749, 6027},  // AXIS#.VL.FF
    {744, 6028},  // AXIS#.VL.KI
    {743, 6029},  // AXIS#.VL.KP
    {747, 6030},  // AXIS#.VL.KVFF
    {739, 6031},  // AXIS#.VL.LIMITN
    {738, 6032},  // AXIS#.VL.LIMITP
    {740, 6033},  // AXIS#.VL.LMJR
    {745, 6034},  // AXIS#.VL.THRESH
    {734, 6035},  // AXIS#.VL.FBUNFILTERED
    {746, 6036},  // AXIS#.VL.VFTHRESH
    {727, 6037},  // AXIS#.VL.AINSCALE
    {726, 6038},  // AXIS#.VL.AINACC
    {731, 6039},  // AXIS#.VL.AINDEC
    {728, 6040},  // AXIS#.VL.AINSOURCE
    {736, 6041},  // AXIS#.VL.ACCFILTERED
    {773, 6042},  // AXIS#.VL.KIMODE
    {748, 0},  // AXIS#.VL.TFFF
    {733, 6043},  // AXIS#.VL.FB.TFOFFSET
    {933, 6700},  // AXIS#.WS.ARM
    {939, 6701},  // AXIS#.WS.DISTMAX
    {938, 6702},  // AXIS#.WS.DISTMIN
    {941, 6703},  // AXIS#.WS.IMAX
    {942, 6704},  // AXIS#.WS.MODE
    {943, 6705},  // AXIS#.WS.NUMLOOPS
    {950, 6706},  // AXIS#.WS.STATE
    {944, 6707},  // AXIS#.WS.T
    {946, 6708},  // AXIS#.WS.TDELAY1
    {947, 6709},  // AXIS#.WS.TDELAY2
    {948, 6710},  // AXIS#.WS.TDELAY3
    {949, 6714},  // AXIS#.WS.TDELAY4
    {951, 6711},  // AXIS#.WS.VTHRESH
    {937, 6712},  // AXIS#.WS.DISARM
    {940, 6713},  // AXIS#.WS.FREQ
    {935, 6715},  // AXIS#.WS.CHECKT
    {936, 6716},  // AXIS#.WS.CHECKV
    {952, 6717},  // AXIS#.WS.TSTANDSTILL
    {945, 6718},  // AXIS#.WS.TIRAMP
    {934, 6719},  // AXIS#.WS.CHECKMODE
    {1268, 6800},  // AXIS#.FAULT1
    {1269, 6801},  // AXIS#.FAULT2
    {1270, 6802},  // AXIS#.FAULT3
    {1271, 6803},  // AXIS#.FAULT4
    {1272, 6804},  // AXIS#.FAULT5
    {1273, 6805},  // AXIS#.FAULT6
    {1274, 6806},  // AXIS#.FAULT7
    {1275, 6807},  // AXIS#.FAULT8
    {1276, 6808},  // AXIS#.FAULT9
    {1277, 6809},  // AXIS#.FAULT10
    {578, 5700},  // AXIS#.LOAD.INERTIA
    {1293, 5017},  // AXIS#.SETUPREQBITS
    {1309, 5018},  // AXIS#.WARNING1
    {1310, 5019},  // AXIS#.WARNING2
    {1311, 5020},  // AXIS#.WARNING3
    {1290, 5102},  // AXIS#.FBUS.PROTECTION
    {1289, 5103},  // AXIS#.FBUS.BLOCKING
    {1308, 5021},  // AXIS#.MOTIONDISSOURCES
    {1264, 5022},  // AXIS#.CLRFAULTS
    {1265, 5034},  // AXIS#.CLRWARNINGS
    {1299, 5023},  // AXIS#.DISSOURCESMASK
    {1288, 5024},  // AXIS#.FAULTED
    {1256, 5025, READ_WIDE},  // AXIS#.MOTIONSTAT
    {1257, 5036},  // AXIS#.MOTIONSTAT.HOMEFOUND
    {821, 5026},  // AXIS#.TEMP
    {817, 5027},  // AXIS#.TEMPFTHRESH
    {819, 5028},  // AXIS#.TEMPWTHRESH
    {818, 5029},  // AXIS#.UTFTHRESH
    {820, 5030},  // AXIS#.UTWTHRESH
    {1336, 5031},  // AXIS#.ZEROACC
    {777, 5032},  // AXIS#.ZEROREACHED
    {1337, 5033},  // AXIS#.MOTIONCONTROL
    {522, 5400},  // keyword id 522
    {523, 5401},  // keyword id 523
    {524, 5402},  // keyword id 524
    {525, 5403},  // keyword id 525
    {526, 5404},  // keyword id 526
    {527, 5405},  // keyword id 527
    {528, 5406},  // keyword id 528
    {529, 5407},  // keyword id 529
    {530, 5408},  // keyword id 530
    {531, 5409},  // keyword id 531
    {829, 7000},  // AXIS#.HWEN.MODE
    {828, 7001},  // AXIS#.HWEN.SOURCE
    {830, 7002},  // AXIS#.HWEN.STATE
    {670, 7100},  // AXIS#.SETTLE.P
    {671, 7101},  // AXIS#.SETTLE.V
    {872, 6900},  // AXIS#.JOG.ACC
    {873, 6901},  // AXIS#.JOG.DEC
    {874, 6902},  // AXIS#.JOG.MOVEN
    {875, 6903},  // AXIS#.JOG.MOVEP
    {876, 6904},  // AXIS#.JOG.V
    {959, 10002},  // AXIS#.SAFE.STO.ACTIVE
    {960, 10003},  // AXIS#.SAFE.STO.REPORTFAULT
    {353, 7200},  // AXIS#.FAULT6004.ACTION
    {354, 7201},  // AXIS#.FAULT7015.ACTION
    {355, 7202},  // AXIS#.FAULT7016.ACTION
    {189, 7300},  // AXIS#.FIELDWEAKENING.LOOPBW
    {190, 7301},  // AXIS#.FIELDWEAKENING.CURRFILTERBW
    {191, 7302},  // AXIS#.FIELDWEAKENING.VOLTFILTERBW
    {192, 7303},  // AXIS#.FIELDWEAKENING.VBUSMARGIN
    {193, 7400},  // AXIS#.SENSORLESS.BWU
    {194, 7401},  // AXIS#.SENSORLESS.BW
    {196, 7402},  // AXIS#.SENSORLESS.FAULTANGLE
    {197, 7403},  // AXIS#.SENSORLESS.FAULTTIME
    {198, 7404},  // AXIS#.SENSORLESS.RPMSTART
    {199, 7405},  // AXIS#.SENSORLESS.ISTART
    {200, 7406},  // AXIS#.SENSORLESS.ENPHASELEAD
};

constexpr SListRow ANALOG_INPUT_ROWS[] = {
    {5, 23000},               // AIN#.CUTOFF
    {8, 23050},               // AIN#.OFFSET
    {4, 23100, READ_SIGNED},  // AIN#.VALUE
    {6, 23150},               // AIN#.DEADBAND
    {9, 23250},               // AIN#.ZERO
    {7, 23200},               // AIN#.DEADBANDMODE
};

constexpr SListRow ANALOG_OUTPUT_ROWS[] = {
    {15, 24100},           // AOUT#.CUTOFF
    {14, 24200},           // AOUT#.OFFSET
    {11, 24000},           // AOUT#.VALUE
    {13, 24150, WRITTEN},  // FBUS.AOUT#.VALUE
    {16, 24050},           // AOUT#.SOURCE
};

constexpr SListRow BIDIRECTIONAL_ROWS[] = {
    {250, 22000},  // DIO#.STATE
    {248, 22100},  // DIO#.INV
    {249, 22250},  // DIO#.FILTER
    {247, 22050},  // DIO#.DIR
    {252, 22200},  // DIO#.SOURCE
    {251, 22150},  // DIO#.STATEU
    {253, 22300},  // DIO#.SOURCEID
    {254, 22350},  // DIO#.TERM
};

constexpr SListRow OUTPUT_ROWS[] = {
    {241, 21000},  // DOUT#.STATE
    {240, 21050},  // DOUT#.STATEU
    {242, 21150},  // DOUT#.SOURCE
    {243, 21200},  // DOUT#.SOURCEID
};

constexpr SListRow INPUT_ROWS[] = {
    {204, 20000},  // DIN#.STATE
    {206, 20050},  // DIN#.INV
    {205, 20100},  // DIN#.FILTER
};

constexpr SDriveRow DIO_STATES_ROW{246, 2701, false};  // DIO.STATES

constexpr SListRow FEEDBACK_ROWS[] = {
    {358, 30000},  // FB#.IDENTIFIED
    {359, 30020},  // FB#.LASTIDENTIFIED
    {360, 30040},  // FB#.SELECT
    {361, 30060},  // FB#.HALLSTATE
    {362, 30740},  // FB#.HALLMAP.U
    {363, 30760},  // FB#.HALLMAP.V
    {364, 30780},  // FB#.HALLMAP.W
    {365, 30080},  // FB#.ENCLINES
    {366, 30100},  // FB#.POLES
    {369, 30140},  // FB#.RESKTR
    {370, 30160},  // FB#.RESREFPHASE
    {371, 30180},  // FB#.TRACKINGCAL
    {374, 30200},  // FB#.CALTHRESHSINCOS
    {375, 30220},  // FB#.MECHPOS
    {376, 30240},  // FB#.P
    {378, 30260},  // FB#.SIGNALAMPLITUDE
    {379, 30280},  // FB#.SIGNALCOS
    {380, 30300},  // FB#.SIGNALSIN
    {395, 30320},  // FB#.SINGLETURNBITS
    {396, 30340},  // FB#.MULTITURNBITS
    {397, 30360},  // FB#.MECHTYPE
    {398, 30380},  // FB#.LINEPITCH
    {399, 30400},  // FB#.BITS
    {413, 30460},  // FB#.STOREMULTITURN.ENABLE
    {414, 30480},  // FB#.STOREMULTITURN.BITS
    {ID_FB_FAULTS, 30420},  // FB#.FAULTS
    {373, 30440},  // FB#.CALTHRESHRES
    {415, 30540},  // FB#.INITSIGNED
    {416, 30560},  // FB#.SSITYPE
    {424, 30660},  // FB#.FBUSDIR
    {377, 30680},  // FB#.FBUSP
    {425, 30700},  // FB#.TEMPC
    {426, 30720},  // FB#.TEMPCEN
    {428, 30800},  // FB#.SETMULTITURNS
};

// Further feedback rows of the EtherNet/IP and PROFINET fieldbuses; no
// keyword of this drive carries these ids.
constexpr SListRow FEEDBACK_ROWS_ETHERNET_IP[] = {
    {1018, 30520},
    {1019, 30820},
    {1020, 30840},
};
constexpr SListRow FEEDBACK_ROWS_PROFINET[] = {
    {1175, 30580},
    {1176, 30600},
    {1177, 30620},
    {1178, 30640},
};

constexpr SListRow BRAKE_ROWS[] = {
    {33, 3100},  // BRAKE#.AXIS
    {34, 3105},  // BRAKE#.STATE
};

constexpr SDriveRow SD_CARD_ROWS[] = {
    {505, 3400, false},  // SD.LOGEN
    {506, 3401, false},  // SD.STATUS
};

constexpr SListRow EEO_ROWS[] = {
    {69, 32000},  // EEO#.DIR
    {70, 32005},  // EEO#.LINES
    {67, 32010},  // EEO#.MODE
    {71, 32015},  // EEO#.PULSEWIDTH
    {66, 32020},  // EEO#.SOURCE
    {74, 32040},  // EEO#.P
    {75, 32045},  // EEO#.PIN
    {76, 32050},  // EEO#.POUT
    {77, 32055},  // EEO#.STATUS
    {78, 32060},  // EEO#.FAULTAXIS
};
constexpr SListRow EEO_Z_ROWS[] = {
    {68, 32025},  // EEO#.ZMODE
    {72, 32030},  // EEO#.ZOFFSET
};

constexpr SListRow CAPTURE_ROWS[] = {
    {37, 31000},  // CAP#.ARM
    {38, 31010},  // CAP#.COUNT
    {39, 31020},  // CAP#.EDGE
    {40, 31030},  // CAP#.P
    {41, 31040},  // CAP#.PREEDGE
    {42, 31050},  // CAP#.PREMODE
    {43, 31060},  // CAP#.PRESELECT
    {44, 31070},  // CAP#.REARM
    {45, 31080},  // CAP#.SOURCE
    {46, 31090},  // CAP#.STATE
    {48, 31110},  // CAP#.TRIGGER
};

constexpr SListRow COMPARE_ROWS[] = {
    {49, 31580},  // CMP#.ADVANCET
    {50, 31300},  // CMP#.ARM
    {51, 31320},  // CMP#.DIR
    {52, 31520},  // CMP#.MODEN
    {53, 31540},  // CMP#.MODVAL1
    {54, 31560},  // CMP#.MODVAL2
    {55, 31340},  // CMP#.REARM
    {56, 31360},  // CMP#.SOURCE
    {57, 31600},  // CMP#.SOURCEVAL
    {58, 31380},  // CMP#.STARTVAL
    {59, 31400},  // CMP#.STATE
    {60, 31420},  // CMP#.STATES
    {61, 31440},  // CMP#.VAL
    {62, 31460},  // CMP#.WIDTHT
    {63, 31480},  // CMP#.WIDTHTYPE
    {64, 31500},  // CMP#.WIDTHVAL
};

constexpr SDriveRow ACTION_RUNNING_ROW{272, 40000, false};  // ACTION.RUNNING
constexpr SListRow ACTION_ROWS[] = {
    {259, 40100},  // ACTION#.ACTIVE
    {260, 40200},  // ACTION#.CONDITION
    {261, 40300},  // ACTION#.CONDITIONVALUE
    {262, 40400},  // ACTION#.RUNCOUNT
    {263, 40500},  // ACTION#.SOURCE
    {264, 40600},  // ACTION#.SOURCEID
    {265, 40700},  // ACTION#.SOURCEPARAM
    {267, 40800},  // ACTION#.TASK
    {268, 40900},  // ACTION#.TASKID
    {269, 41000},  // ACTION#.TASKPARAM
    {270, 41100},  // ACTION#.TASKTEXT
    {266, 41200},  // ACTION#.SOURCETEXT
};

constexpr SListRow ADAPTER_UPDATE_ROW{1722, 42000};  // SFA#.UPDATE

constexpr std::uint16_t USER_VARIABLE_COUNT = 10;
constexpr SListRow USER_VARIABLE_ROW{291, 3200};  // USER.INT#

constexpr std::uint16_t MODEL_SLOT_COUNT = 8;
constexpr SListRow MODEL_ROWS[] = {
    {683, 2845},  // TF.MODEL#.NAME
    {682, 2830},  // TF.MODEL#.VER
    {684, 2815},  // TF.MODEL#.ACTIVE
    {680, 2801},  // TF.MODEL#.STATE
};

constexpr SDriveRow GANTRY_ROWS[] = {
    {337, 3004, false},  // GANTRY.HOME.REQUIRED
    {339, 3000, false},  // GANTRY.PL.ERR
    {340, 3001, false},  // GANTRY.PL.ERRFTHRESH
    {342, 3002, false},  // GANTRY.PL.ERRWTHRESH
    {338, 3003, false},  // GANTRY.STATE
    {341, 3005, false},  // GANTRY.PL.ERRTTHRESH
};

// AXIS#.SAFE.FUNCTIONSTATUS: read by the master, naming itself, wide.
constexpr FieldbusCyclicInfo SAFE_FUNCTION_STATUS{FieldbusCyclicInfo::READ_BY_MASTER,
                                                  Safety::CSafetyDevice::ID_FUNCTION_STATUS, 0, 1, 1};

// The safe motion monitor (safety-option bit 0).
constexpr SDriveRow MONITOR_SAFETY_ROWS[] = {
    {1357, 3800, false},  // SAFE.ID
    {1359, 3801, false},  // SAFE.CRC
    {1350, 3802, false},  // SAFE.STATE
    {1356, 3803, false},  // SAFE.ERROR
    {1388, 3804, false},  // SAFE.SMMHWREVISION
    {1389, 3805, false},
    {1221, 10004, true},  // AXIS#.SAFE.SBT.MOVE
    {1332, 10005, true},  // AXIS#.SAFE.SBT.STATE
    {1333, 10006, true},  // AXIS#.SAFE.SBT.ERROR
    {Safety::CSafetyDevice::ID_FUNCTION_STATUS, 10008, true, SAFE_FUNCTION_STATUS},  // AXIS#.SAFE.FUNCTIONSTATUS
    {1320, 10011, true},  // AXIS#.SAFE.SS1_1.MODE
    {1321, 10012, true},  // AXIS#.SAFE.SS1_2.MODE
    {1322, 10013, true},  // AXIS#.SAFE.SS1_3.MODE
    {1323, 10014, true},  // AXIS#.SAFE.SS1_1.DEC
    {1324, 10015, true},  // AXIS#.SAFE.SS1_2.DEC
    {1325, 10016, true},  // AXIS#.SAFE.SS1_3.DEC
    {1326, 10017, true},  // AXIS#.SAFE.SS2_1.MODE
    {1327, 10018, true},  // AXIS#.SAFE.SS2_2.MODE
    {1328, 10019, true},  // AXIS#.SAFE.SS2_1.DEC
    {1329, 10020, true},  // AXIS#.SAFE.SS2_2.DEC
    {1384, 10009, false},  // BRAKE1.SAFE.SBT.ELAPSED
};
constexpr SDriveRow BRAKE2_ELAPSED_ROW{1386, 10010, false};  // BRAKE2.SAFE.SBT.ELAPSED
constexpr SListRow BRAKE_TEST_STATE_ROW{1223, 10040};      // BRAKE#.SAFE.SBT.STATE

// The pass-through-plus card (safety-option bit 1).
constexpr SDriveRow PASS_THROUGH_SAFETY_ROWS[] = {
    {1357, 3800, false},  // SAFE.ID
    {1350, 3802, false},  // SAFE.STATE
    {1356, 3803, false},  // SAFE.ERROR
    {1388, 3804, false},  // SAFE.SMMHWREVISION
    {Safety::CSafetyDevice::ID_FUNCTION_STATUS, 10008, true, SAFE_FUNCTION_STATUS},  // AXIS#.SAFE.FUNCTIONSTATUS
};

// Without a safety card.
constexpr SDriveRow STO_ROWS[] = {
    {1253, 10000, true},  // AXIS#.SAFE.STO.A
    {1254, 10001, true},  // AXIS#.SAFE.STO.B
};

constexpr SDriveRow NOMINAL_VOLTAGE_ROWS[] = {
    {887, 2513, false},  // VBUS.ACNOMINAL
    {888, 2514, false},  // VBUS.DCNOMINAL
};

// Feedback monitors: no parameter number.
constexpr std::uint16_t MONITOR_IDS[] = {
    408,  // FB#.MONITOR1.SOURCE
    410,  // FB#.MONITOR1.DATA
    409,  // FB#.MONITOR2.SOURCE
    411,  // FB#.MONITOR2.DATA
};

// The regeneration resistor's temperature, in thousandths on the bus.
constexpr SDriveRow REGEN_TEMPERATURE_ROWS[] = {
    {867, 2410, false, NONE, Object(0x3007, 11, 1)},  // REGEN.TEMP
    {868, 2411, false, NONE, Object(0x3007, 12, 1)},  // REGEN.TEMPFTHRESH
    {869, 2412, false, NONE, Object(0x3007, 13, 1)},  // REGEN.TEMPWTHRESH
    {870, 2413, false, NONE, Object(0x3007, 14, 1)},  // REGEN.UTFTHRESH
    {871, 2414, false, NONE, Object(0x3007, 15, 1)},  // REGEN.UTWTHRESH
};

constexpr SListRow PWM_ROWS[] = {
    {1734, 42105},  // PWM#.PERIOD
    {1733, 42100},  // PWM#.DUTYCYCLE
};

constexpr std::uint8_t CAPTURE_ROW_CHANNELS = 2;
constexpr std::uint8_t REGEN_SENSOR_KIND = 3;
constexpr std::uint16_t SAFETY_MONITOR_BIT = 0x1;
constexpr std::uint16_t SAFETY_PASS_THROUGH_BIT = 0x2;
constexpr std::uint16_t NO_VBUS_SCALE = 0xFFFF;

class CTableFiller
{
public:
    explicit CTableFiller(std::vector<FieldbusParameter>& entries) : m_entries(entries) {}

    void Add(const SDriveRow& row)
    {
        Append(row.id, row.per_axis, 1, {row.number, row.cyclic}, row.object);
    }
    void Add(const SAxisRow& row) { Append(row.id, true, 1, {row.number, row.cyclic}, row.object); }
    void Add(const SListRow& row, std::uint16_t instance)
    {
        Append(row.id, false, instance, RecordForInstance({row.number, row.cyclic}, instance), 0);
    }
    template <typename Row, std::size_t N>
    void AddAll(const Row (&rows)[N])
    {
        for (const Row& row : rows) {
            Add(row);
        }
    }
    template <std::size_t N>
    void AddAll(const SListRow (&rows)[N], std::uint16_t instance)
    {
        for (const SListRow& row : rows) {
            Add(row, instance);
        }
    }
    FieldbusParameter& Last() { return m_entries.back(); }

private:
    void Append(std::uint16_t id, bool per_axis, std::uint16_t instance, const FieldbusParameterRecord& record,
                std::uint32_t object)
    {
        FieldbusParameter entry;
        entry.keyword_id = id;
        entry.per_axis = per_axis ? 1 : 0;
        entry.instance = instance;
        entry.object = object;
        entry.parameter_number = record.number;
        entry.cyclic = record.cyclic;
        m_entries.push_back(std::move(entry));
    }

    std::vector<FieldbusParameter>& m_entries;
};

}  // namespace

FieldbusParameterRecord RecordForInstance(const FieldbusParameterRecord& record, std::uint16_t instance)
{
    FieldbusParameterRecord result = record;
    result.number = static_cast<std::uint16_t>(record.number + instance - 1U);
    return result;
}

SFieldbusBoard FieldbusBoardFrom(CSystemInfo& info, std::uint8_t pwm_count)
{
    SFieldbusBoard board;
    CControlFactoryParams& control = info.GetControlFactoryParams();
    board.board_type = control.GetBoardType();
    board.fieldbus_type = info.GetFieldbusType();
    board.axis_count = info.GetAxisCount();
    board.brake_count = info.GetBrakeCount();
    for (const SAnalogIoConfig& input : control.AnalogInputs()) {
        board.analog_inputs.push_back(input.Id);
    }
    for (const SAnalogIoConfig& output : control.AnalogOutputs()) {
        board.analog_outputs.push_back(output.Id);
    }
    for (const SDigitalIoConfig& io : control.DigitalIo()) {
        board.digital_io.push_back({io.Id, io.Type});
    }
    for (const SFeedbackConfig& feedback : control.Feedback()) {
        board.feedbacks.push_back(feedback.Id.Get());
    }
    // The feedback monitors live on the smart feedback adapters.
    board.adapter_count = static_cast<std::uint8_t>(info.GetAdapterCount());
    board.monitored_feedbacks = board.adapter_count;
    board.connector_2 = info.IsConnectorUsed(2);
    board.connector_5 = info.IsConnectorUsed(5);
    board.connector_22 = info.IsConnectorUsed(22);
    board.connector_23 = info.IsConnectorUsed(23);
    board.connector_55 = info.IsConnectorUsed(55);
    board.connector_56 = info.IsConnectorUsed(56);
    board.encoder_outputs = info.GetEncoderOutputChannels();
    board.capture_count = info.GetControlFpgaParams().GetCaptureCount();
    const std::uint16_t safety_type = control.GetSafetyType();
    board.safety_option = safety_type == 1 ? SAFETY_MONITOR_BIT : safety_type == 2 ? SAFETY_PASS_THROUGH_BIT : 0;
    board.vbus_scale = info.GetPowerFactoryParams().GetVBusScale();
    for (const STemperatureSensorConfig& sensor : info.GetPowerFactoryParams().TempSensors()) {
        board.regen_temperature_sensor = board.regen_temperature_sensor || sensor.Type == REGEN_SENSOR_KIND;
    }
    board.pwm_count = pwm_count;
    return board;
}

void BuildFieldbusParameterTable(CFieldbusTable& table, const SFieldbusBoard& board)
{
    std::vector<FieldbusParameter>& entries = table.Entries();
    entries.clear();
    CTableFiller fill(entries);

    fill.AddAll(DRIVE_ROWS);
    for (FieldbusParameter& entry : entries) {
        if (entry.keyword_id == CRunTime::ID_RUNTIME) {
            entry.name = NAME_DRV_RUNTIME;
        }
    }
    if (board.board_type >= CControlFactoryParams::BOARD_TYPE_STANDARD &&
        board.board_type <= CControlFactoryParams::BOARD_TYPE_ORVANE) {
        fill.AddAll(AXIS_ROWS);
    }
    for (const std::uint8_t number : board.analog_inputs) {
        fill.AddAll(ANALOG_INPUT_ROWS, number);
    }
    for (const std::uint8_t number : board.analog_outputs) {
        fill.AddAll(ANALOG_OUTPUT_ROWS, number);
    }
    bool bidirectional = false;
    for (const SFieldbusBoard::SDigitalIo& io : board.digital_io) {
        switch (io.kind) {
        case 3:
            fill.AddAll(BIDIRECTIONAL_ROWS, io.number);
            bidirectional = true;
            break;
        case 2: fill.AddAll(OUTPUT_ROWS, io.number); break;
        case 1: fill.AddAll(INPUT_ROWS, io.number); break;
        default: break;
        }
    }
    if (bidirectional) {
        fill.Add(DIO_STATES_ROW);
    }
    for (const std::uint16_t number : board.feedbacks) {
        for (const SListRow& row : FEEDBACK_ROWS) {
            fill.Add(row, number);
            if (row.id == ID_FB_FAULTS) {
                fill.Last().name = CCommand::ExpandName(NAME_FB_FAULTS, number);
            }
        }
        if (board.fieldbus_type == FieldbusTypes::ETHERNET_IP) {
            fill.AddAll(FEEDBACK_ROWS_ETHERNET_IP, number);
        }
        if (board.fieldbus_type == FieldbusTypes::PROFINET) {
            fill.AddAll(FEEDBACK_ROWS_PROFINET, number);
        }
    }
    for (std::uint16_t number = 1; number <= board.brake_count; ++number) {
        fill.AddAll(BRAKE_ROWS, number);
    }
    // The connectors' mode keywords: the connector number is the instance.
    const auto connector = [&fill](std::uint16_t instance, std::uint16_t number) {
        fill.Add(SListRow{CConnector::ID_MODE, number}, 1);
        fill.Last().instance = instance;
    };
    connector(1, 3604);
    if (board.connector_2 || board.connector_5) {
        connector(2, 3605);
    }
    if (board.connector_5) {
        connector(5, 3606);
    }
    if (board.connector_23) {
        connector(23, 3601);
    }
    if (board.connector_55) {
        connector(55, 3602);
    }
    if (board.connector_56) {
        connector(56, 3603);
    }
    if (board.connector_22) {
        connector(22, 3600);
    }
    if (board.board_type != CControlFactoryParams::BOARD_TYPE_LINE_UP) {
        fill.AddAll(SD_CARD_ROWS);
    }
    // Channel n: instance n, the rows' numbers + n - 1.
    for (const SEeoConfig& output : board.encoder_outputs) {
        fill.AddAll(EEO_ROWS, output.Id.Get());
        if (output.ZId != 0) {
            fill.AddAll(EEO_Z_ROWS, output.Id.Get());
        }
    }
    const std::uint8_t captures =
        board.board_type == CControlFactoryParams::BOARD_TYPE_CENTRAL_POWER_SUPPLY
            ? 0
            : std::min(board.capture_count, CAPTURE_ROW_CHANNELS);
    for (std::uint16_t number = 1; number <= captures; ++number) {
        fill.AddAll(CAPTURE_ROWS, number);
    }
    for (std::uint16_t number = 1; number <= captures; ++number) {
        fill.AddAll(COMPARE_ROWS, number);
    }
    fill.Add(ACTION_RUNNING_ROW);
    for (std::uint16_t number = 1; number <= ActionTable::CTable::ROW_COUNT; ++number) {
        fill.AddAll(ACTION_ROWS, number);
    }
    for (std::uint16_t number = 1; number <= board.adapter_count; ++number) {
        fill.Add(ADAPTER_UPDATE_ROW, number);
    }
    for (std::uint16_t number = 1; number <= USER_VARIABLE_COUNT; ++number) {
        fill.Add(USER_VARIABLE_ROW, number);
    }
    for (std::uint16_t number = 1; number <= MODEL_SLOT_COUNT; ++number) {
        fill.AddAll(MODEL_ROWS, number);
    }
    if (board.axis_count > 1) {
        fill.AddAll(GANTRY_ROWS);
    }
    if ((board.safety_option & SAFETY_MONITOR_BIT) != 0) {
        fill.AddAll(MONITOR_SAFETY_ROWS);
        if (board.brake_count > 1) {
            fill.Add(BRAKE2_ELAPSED_ROW);
        }
        for (std::uint16_t number = 1; number <= board.brake_count; ++number) {
            fill.Add(BRAKE_TEST_STATE_ROW, number);
        }
    } else if ((board.safety_option & SAFETY_PASS_THROUGH_BIT) != 0) {
        fill.AddAll(PASS_THROUGH_SAFETY_ROWS);
    } else {
        fill.AddAll(STO_ROWS);
    }
    if (board.vbus_scale != NO_VBUS_SCALE) {
        fill.AddAll(NOMINAL_VOLTAGE_ROWS);
    }
    for (const std::uint16_t number : board.feedbacks) {
        if (number >= 1 && number - 1U < board.monitored_feedbacks) {
            for (const std::uint16_t id : MONITOR_IDS) {
                fill.Add(SListRow{id, 0}, 1);
                fill.Last().instance = number;
            }
        }
    }
    if (board.fieldbus_type == FieldbusTypes::CANOPEN || board.fieldbus_type == FieldbusTypes::ETHERCAT ||
        board.regen_temperature_sensor) {
        fill.AddAll(REGEN_TEMPERATURE_ROWS);
    }
    for (std::uint16_t number = 1; number <= board.pwm_count; ++number) {
        fill.AddAll(PWM_ROWS, number);
    }
}

bool CompareParameterNumber(const FieldbusParameter& a, const FieldbusParameter& b)
{
    return a.parameter_number < b.parameter_number;
}

void SortFieldbusTable(CFieldbusTable& table)
{
    std::sort(table.Entries().begin(), table.Entries().end(), &CompareParameterNumber);
}
