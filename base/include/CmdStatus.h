// The status codes of the program: one table of code, name and text, from
// which the names below and the texts of CStatusMessage are made. A code is
// defined here once, and every component that answers it uses its name.
#pragma once

#include <cstdint>

// The program-wide status code: 16 bits, 0 is success.
using EStatus = std::uint16_t;

// X(code, name, text) for every code; a code whose text is nullptr reads
// "Error" (as every code that is not in the table does).
#define VRX_STATUS_CODES(X) \
    X(0, Success, "Success") \
    X(1, UnknownFault, "Unknown Fault!") \
    X(2, DataNotFound, "Data Not Found") \
    X(3, InvalidData, "Data value is invalid.") \
    X(4, AboveMaximum, "Argument greater than maximum.") \
    X(5, TooManyCharacters, "Too many characters in command.") \
    X(6, BelowMinimum, "Argument less than minimum.") \
    X(7, ReadOnly, "Command is read-only.") \
    X(8, WriteProtected, "Parameter is temporarily write protected.") \
    X(9, OutOfDataRange, "Argument is out of data-range.") \
    X(10, WrongOperationMode, "Wrong operation mode for command.") \
    X(11, AxisEnabled, "Axis enabled! Disable axis first.") \
    X(12, AxisDisabled, "Axis disabled! Enable axis first.") \
    X(13, NotEven, "Data must be even.") \
    X(14, NotOdd, "Data must be odd.") \
    X(15, NotHomed, "Axis is not homed.") \
    X(16, InMotion, "Axis is currently in motion.") \
    X(17, EepromBad, "EEPROM bad or does not exist.") \
    X(18, UnknownBoard, "Unknown board.") \
    X(19, DeviceBusy, "Device is busy.") \
    X(20, FaultExists, "Fault exists. Correct fault condition and then clear faults.") \
    X(21, CannotClearFaults, "Can not clear faults. Issue SW or HW disable first.") \
    X(22, NotFinished, "Operation not finished.") \
    X(23, InvalidPolesRatio, "Invalid motor/feedback poles ratio.") \
    X(24, AllChannelsEmpty, "All recorder channels empty.") \
    X(25, ProcessActive, "Process already active.") \
    X(26, WrongCommandSource, "Function not available for the active command source.") \
    X(27, WrongBodeMode, "Inappropriate Bode-plot mode for this function") \
    X(28, InvalidSineSweepMode, "Invalid sine-sweep bode plot mode.") \
    X(29, BodeFrequencyOrder, "Bode-plot start frequency >= end frequency.") \
    X(30, ActiveDisableInProcess, "Function not available while active disable is in process.") \
    X(31, OffsetsNotDone, "Iu / Iv offset calculation not finished.") \
    X(32, NotEnoughMemory, "Not enough memory available.") \
    X(33, InrushRelayClosed, "Can not save to EEPROM while in-rush relay is closed.") \
    X(34, BufferOverflow, "Buffer overflow.") \
    X(35, InvalidMotionTaskParameter, "Invalid motion task parameter.") \
    X(36, InvalidMotionTaskNumber, "Invalid motion task number.") \
    X(37, InvalidMotionTaskVelocity, "Invalid motion task velocity.") \
    X(38, InvalidMotionTaskAcceleration, "Invalid motion task acceleration or deceleration.") \
    X(39, InvalidMotionTaskProfile, "Invalid motion task customer profile table number.") \
    X(40, InvalidMotionTaskFollowing, "Invalid motion task following number.") \
    X(41, MotionTaskNotInitialized, "Motion task is not initialized.") \
    X(42, MotionTaskNotInterruptible, "Motion task is not interruptible due to the control-word setting.") \
    X(43, MotionTaskNeedsActiveTask, "Motion task must be triggered while another motion task is active.") \
    X(44, OutOfModulo, "Motion task target position is out of modulo range.") \
    X(45, BeyondLimits, "Motion task target position is beyond the software limit switches.") \
    X(46, TestModeOff, "Test mode is off.") \
    X(47, CannotChangeInputMode, "Can not change digital input mode. Issue SW or HW disable first.") \
    X(48, InternalProcedureActive, "Internal Drive procedure active: Controlled Stop or Phase Find.") \
    X(49, InvalidTimeBase, "Invalid interpolation timebase.") \
    X(50, InvalidModuloSetting, "Invalid modulo-position setting.") \
    X(51, HelpUsage, "Usage: DRV.HELP prefix.suffix.") \
    X(52, AccessDenied, "Access denied.") \
    X(53, Reserved53, "Reserved") \
    X(54, UnknownEncoder, "Unknown Encoder Type.") \
    X(55, WakeAndShakeActive, "Wake and Shake is active!") \
    X(56, NotReadable, "Reserved") \
    X(57, Reserved57, "Reserved") \
    X(58, Reserved58, "Reserved") \
    X(59, UnknownDataType, "Unknown data type.") \
    X(60, InvalidIndex, "Invalid index (out-of-range)!") \
    X(61, ResetIpWhileEnabled, "Not allowed to reset IP while Drive is Enabled!") \
    X(62, FreeMappingDisabled, "Free mapping is disabled!") \
    X(63, NoInterruptHandler, "No interrupt handler defined!") \
    X(64, ProgramRunning, "Cannot execute when program is running.") \
    X(65, Reserved65, "Reserved") \
    X(66, ProgramPasswordProtected, "Command is password protected.") \
    X(67, TooManyCams, "Too many cams defined") \
    X(68, TooManyCamPoints, "Too many cam points defined.") \
    X(69, CamCreationOpen, "Need to end creating previous cam first.") \
    X(70, NoCamDeclared, "Need to declare a cam first.") \
    X(71, CamTableFull, "Too many points added to cam table.") \
    X(72, FirstMasterPositionNotZero, "First master position must be 0.") \
    X(73, AddPointWithoutCam, "Cannot add point without creating cam.") \
    X(74, Reserved74, "Reserved") \
    X(75, EndWithoutCam, "Cannot end cam without creating cam.") \
    X(76, MasterDeltaTooSmall, "Master position delta must be greater than 1.") \
    X(77, CamAlreadyActive, "Cannot create an already active cam.") \
    X(78, CamNotDefined, "Cam not defined.") \
    X(79, CamNotAvailable, "Cam not available.") \
    X(80, CamRunSpeedZero, "Cannot activate cam with MOVE.RUNSPEED = 0.") \
    X(81, MasterOutsideCamTable, "Master position outside cam table.") \
    X(82, SdCardNotInDrive, "SD Card is not inserted into drive.") \
    X(83, SdCardWriteProtected, "SD Card is write protected.") \
    X(84, SdCardNotInstalled, "SD Card hardware not installed.") \
    X(85, NotFound, "Command was not found.") \
    X(86, WrongArgument, "Wrong argument for parameter.") \
    X(87, NotRecordable, "Parameter not recordable.") \
    X(88, NoParametersAllowed, "No parameters allowed for command.") \
    X(89, MinusNotAllowed, "No negative values allowed.") \
    X(90, NoFloat, "No float allowed.") \
    X(91, WrongArgumentCount, "Wrong number of arguments for parameter.") \
    X(92, NotTriggerParameter, "Not a trigger parameter.") \
    X(93, PasswordProtected, "Command is password protected.") \
    X(94, FieldbusNotActive, "Fieldbus is not active.") \
    X(95, SdFileNotFound, "File not found on SD Card.") \
    X(96, SdFileError, "File error trying to access the SD Card.") \
    X(97, SdFileSystemError, "File system error accessing the SD card.") \
    X(98, ParameterFileValueNotSet, "A parameter file value could not be set in the drive.") \
    X(99, SdWriteError, "There was an error writing to a file on the SD Card.") \
    X(100, SdCardBusy, "SD Card read/write in progress.") \
    X(101, BasicBinaryError, "There was an error accessing the BASIC binary file.") \
    X(102, ProgramInvalid, "Program invalid.") \
    X(103, InvalidFeedbackType, "Invalid feedback type.") \
    X(104, WrongMotorType, "Command not supported on this motor type") \
    X(105, FeedbackMemoryError, "Feedback memory access created an error.") \
    X(106, FieldbusOperational, "Command is blocked while fieldbus is operational.") \
    X(107, EncoderResolutionZero, "Cannot execute when FB2.ENCRES = 0.") \
    X(108, Reserved108, "Reserved") \
    X(109, Reserved109, "Reserved") \
    X(110, Reserved110, "Reserved") \
    X(111, InvalidByteCount, "Invalid byte count") \
    X(112, Reserved112, "Reserved") \
    X(113, InvalidAccess, "Invalid access") \
    X(114, InvalidMapping, "Invalid mapping address") \
    X(115, DslDeviceError, "Error from Hiperface DSL device.") \
    X(116, UnknownError, "Unknown Error") \
    X(117, DslNoHalvestromData, "Hiperface DSL device has no Halvestrom data") \
    X(118, BasicProgramMissing, "BASIC program is missing.") \
    X(119, DrivesNotDisabled, "All drives are not disabled. Disable all drives.") \
    X(120, NoPowerBoardFpga, "No power board FPGA exist.") \
    X(121, CompareSourceMissing, "Compare Source not specified.") \
    X(122, ModuloRangeTooSmall, "Modulo range is smaller than the setpoint width.") \
    X(123, CompareSetpointNotSet, "Compare Setpoint Not Set.") \
    X(124, NvFileIncomplete, "NV parameter file is incomplete.") \
    X(125, Timeout, "Timeout") \
    X(126, ComparePulseTooWide, "Compare Pulse Time Width too large.") \
    X(127, SfdNotInDiagMode, "SFD device must be in diag mode to execute this command.") \
    X(128, SfdNotWriteEnabled, "SFD device must be write enabled to execute this command.") \
    X(129, InvalidSfdSector, "Invalid SFD sector address.") \
    X(130, InvalidSfdWriteSize, "Invalid SFD buffer write size. Must be a multiple of page size.") \
    X(131, CompareNoWidth, "Compare width has not been set") \
    X(132, CompareEqualModulo, "Compare modulo boundary 1 and 2 have the same value") \
    X(133, AlreadyMapped, "Parameter already mapped.") \
    X(134, MapFull, "Exceeded size of map.") \
    X(135, ParameterNotReadable, "Parameter is not readable.") \
    X(136, ParameterNotWritable, "Parameter is not writable.") \
    X(137, ParameterNotMappable, "Parameter is not mappable.") \
    X(138, Prefilter1TooManyTaps, "Applying prefilter 1 required too many taps, refer to PL.PREFILTERTAPCOUNT documentation") \
    X(139, Prefilter2TooManyTaps, "Applying prefilter 2 required too many taps, refer to PL.PREFILTERTAPCOUNT documentation") \
    X(140, BadFaultHistoryNumber, "Bad fault history data. Invalid fault number.") \
    X(141, BadFaultHistorySubsystem, "Bad fault history data. Invalid subsystem.") \
    X(142, BadFaultHistoryTimeStamp, "Bad fault history data. Invalid time stamp.") \
    X(143, CommunicationError, "Communication error detected.") \
    X(144, HallsOnlyMode, "Only Torque and Velocity modes supported for Halls Only Feedback.") \
    X(145, InvalidAddress, "Invalid Address.") \
    X(146, DataTypeIncorrect, "Data type incorrect or missing.") \
    X(157, RelayNotOpened, "Inrush relay was not opened correctly.") \
    X(158, RelayOpen, "Inrush relay open although closed inrush relay expected.") \
    X(250, GroupIndexInvalid, "Keyword Group Index invalid.") \
    X(251, FallbackMode, "Not supported in fallback mode.") \
    X(252, ActionTableConfigurationInvalid, "Action table configuration invalid.") \
    X(253, NvError, "NV parameters error") \
    X(254, ActionTableBusy, "Action table operation in progress.") \
    X(255, FlashFileNotFound, "File not found in flash file system") \
    X(256, SmmVersionConflict, "SMM version conflict") \
    X(257, SmmRequestLength, "SMM request length mismatch") \
    X(258, SmmResponseLength, "SMM response length mismatch") \
    X(259, SmmWrongState, "SMM is in wrong state") \
    X(260, SmmParametersMissing, "SMM parameters file is not present") \
    X(261, SmmParametersAccess, "SMM parameters file access") \
    X(262, SmmWrongParity, "SMM wrong parity") \
    X(263, SmmParametersNotVerified, "SMM parameters are not verified") \
    X(264, SmmDuplicateUser, "SMM duplicate user name") \
    X(265, SmmRequestInvalid, "SMM request invalid in current state") \
    X(266, SmmSessionExpired, "SMM login session has expired") \
    X(267, SmmBccError, "SMM BCC error") \
    X(268, UnexpectedArgumentCount, "Unexpected number of arguments") \
    X(269, EdsLocked, "EDS parameters are locked.") \
    X(270, ScriptRunning, "Script is running.") \
    X(271, ScriptNotRunning, "Script is not running.") \
    X(272, ScriptNotDebugging, "Script is not in debug mode.") \
    X(273, WriteOnly, "Command is write-only.") \
    X(274, TooManyValues, "Too many values defined.") \
    X(275, Duplicated, "Data are duplicated") \
    X(276, EmptyLine, "Command is empty") \
    X(277, SmmParameterMissing, "SMM parameter does not exist") \
    X(278, InvalidChecksum, "Invalid checksum") \
    X(279, TooManyUsers, "Too many users") \
    X(280, BadUsernameSize, "Username size incorrect") \
    X(281, BadPasswordSize, "Password size incorrect") \
    X(282, ObjectDoesNotExist, "Object does not exist") \
    X(283, SmmFileTooBig, "SMM safety parameter file is too big") \
    X(284, ConfigurationError, "Tessaform configuration error; Review error log and fix model.") \
    X(285, CaptureReserved, "Capture channel is reserved") \
    X(286, NoZPulse, "Z Pulse is not supported by specified EEO Engine.") \
    X(287, EeoSourceNotSupported, "Specified Source is not supported for EEO.") \
    X(288, NotAtStandstill, "Axis is not at standstill.") \
    X(289, BrakeNotReleased, "Brake is not released.") \
    X(290, NvIncompatible, "NV Parameters saved in drive are not compatible with firmware loaded.") \
    X(291, InsufficientPrivilege, "Insufficient privilege.") \
    X(292, SafeOpOrOp, "Cannot change in SAFEOP or OP.") \
    X(293, MessageParseFailed, "Failed parsing HTTP message/file.") \
    X(294, SecurityCheckFailed, "Security check failed.") \
    X(295, DownloadInProgress, "Download already in progress.") \
    X(296, NoTorqueBlock, "No Torque Block Exists for this axis, update Tessaform models.") \
    X(297, SubIndexDoesNotExist, "Subindex does not exist.") \
    X(298, GantryMode, "Axis is in Gantry Mode, command must be issued on the Master Axis.") \
    X(299, ControlledStop, "Controlled stop is active.") \
    X(300, NoCommands, "No commands found.") \
    X(301, TooManyCommands, "Too many commands identified.") \
    X(302, InvalidCommand, "A command entered was not valid.") \
    X(303, NotActionOrWrite, "Command buffer requires action commands or value writes.") \
    X(304, InfoCommand, "Info commands are not valid for the Command Buffer.") \
    X(305, TaskInProgress, "Action Table Task in in progress.") \
    X(306, ChangesBlocked, "Sequencer Changes Blocked while it is Active.") \
    X(307, NoSshKey, "No SSH Private Key on Flash.") \
    X(308, BadSshKey, "SSH Key is bad.") \
    X(309, SshListenFailed, "SSH Listen on port failed.") \
    X(310, SshWriteFailed, "SSH Write Failed.") \
    X(311, CanConfigurationImpossible, "CAN configuration not possible.") \
    X(312, CanInitFailed, "CAN initialization failed.") \
    X(313, CanSelfTestFailed, "CAN self-test failed.") \
    X(314, CanConfigModeFailed, "CAN mode change to Config failed.") \
    X(315, CanWrongPrescaler, "CAN wrong baud prescaler setting.") \
    X(316, CanBitTimingUnusable, "CAN bit timing not usable.") \
    X(317, CanModeChangeTimeout, "CAN-controller mode change (init) timed out") \
    X(318, SbcActive, "SBC is active") \
    X(319, SourceIsItself, "HOME.AXIS.SOURCE cannot be itself.") \
    X(320, GantryHoming, "Homing is controlled by other axis, check HOME.AXISSOURCE for Axis in charge.") \
    X(321, HomingNeedsGantry, "Homing Mode requires the Command Source also be set to Gantry") \
    X(322, SourceModeIncompatible, "Source axis homing mode incompatible with gantry homing modes") \
    X(323, SbtNotReady, "SBT is not ready for activation. Check the safety parameters.") \
    X(324, SbtNoBrakes, "SBT: Brakes are not attached. Check the brake configuration.") \
    X(325, SbtRunning, "SBT is already running on this axis.") \
    X(326, NoDriveInfo, "No DriveInfo on SD card.") \
    X(327, FwVersionUnreadable, "Couldn't read firmware version from DriveInfo") \
    X(328, FwNameInvalid, "Firmware name invalid") \
    X(329, NoImage, "No Firmware Image on SD card") \
    X(330, CopyFailed, "Failed to make in-memory copy of FW file from SD Card") \
    X(331, DownloadFailed, "SD Image failed to download") \
    X(332, FlashWriteFailed, "Failed writing Flash file from SD Download") \
    X(333, DriveInfoCorrupted, "DrvInfo.txt file corrupted") \
    X(334, ModelMismatch, "Firmware and Drive Type Mismatch.") \
    X(335, ProfidriveState, "PROFIdrive state invalid for operation.") \
    X(336, FirstSignalNotStw1, "First signal must be STW1/ZSW1.") \
    X(337, FilterFrequencyTooHigh, "Frequency of the filter exceeds 98% of the Nyquist frequency, lower filter frequency or set to 0") \
    X(338, NoBoundKeyword, "Recordable Parameter on Action Source is not set, Condition Value range is undefined.") \
    X(339, RecoveryTime, "Failed to set recovery time for EnDat 2.2 feedback to short.") \
    X(340, Stw1NotFirst, "STW1/ZSW1 can only be mapped by the user as the first signal in telegram 0.") \
    X(341, NoElements, "Command has no elements, re-size command before trying to write array values.") \
    X(342, Aborting, "Axis is aborting motion, please try to execute command later.") \
    X(343, VersionLacksParameter, "Motor memory version does not contain parameter.") \
    X(344, ShortCircuitPresent, "Short circuit fault already present, clear fault before test.") \
    X(345, WrongCurrentMode, "Wrong current command mode for command.") \
    X(346, NotInTeachPosition, "Axis is not in position to teach cogging, move to teach start position.") \
    X(347, InvalidTeach, "Invalid configuration to teach cogging.") \
    X(348, TeachMoveUnnecessary, "Cannot move to teach start position when current compensation table modulo enabled, move is unnecessary.") \
    X(349, InTeachPosition, "Axis is in position to teach cogging, no move needed.") \
    X(350, ReservedParameter, "Cannot set reserved parameter value.") \
    X(351, SdInternalError, "SD Card module internal error.") \
    X(352, SdNotInserted, "SD Card Not Inserted.") \
    X(353, SdHardwareError, "Error in SD Card hardware.") \
    X(354, SdResourceExhausted, "SD Card module resource exhaustion.") \
    X(355, NotDirectory, "SD Card file is not directory.") \
    X(356, IsDirectory, "SD Card file is actually Directory.") \
    X(357, Prohibited, "SD Card operation prohibited.") \
    X(358, SdReadError, "SD Card Read File Error") \
    X(359, SdParameterValueNotSet, "A parameter file value could not be set in the SD Card.") \
    X(360, TooManyDecimals, "More than three digits after decimal point.") \
    X(361, HallsNotSupported, "Halls are not supported on this feedback device.") \
    X(362, BrakeTest, "Command is blocked while safe brake test is running.") \
    X(363, Sensorless, "Command is blocked while the drive is enabled in sensorless operation.") \
    X(364, WrongPassword, "Wrong password.") \
    X(365, OpenFailed, "Failed to open a file.") \
    X(366, SeekFailed, "Failed to seek in file.") \
    X(367, ReadFailed, "Failed to read from file.") \
    X(368, WriteFailed, "Failed to write to file.") \
    X(369, I00ParseError, "Error parsing I00 or I00s file.") \
    X(370, TooBigForChannel, "The parameter is too big to fit in the specified recorder channel.") \
    X(371, ModelNotLoaded, "Tessaform model for this model slot is not loaded.") \
    X(372, MdlParseFailed, "Failed to parse MDL xml file, check LOG.LIST for more details.") \
    X(373, Reserved373, "Reserved") \
    X(374, Measuring, "Inertia measurement not finished, try again when complete.") \
    X(375, ScratchpadExhausted, "Cannot Start Memory File System, Scratchpad memory exhausted.") \
    X(376, FieldbusCyclic, "Cannot configure while fieldbus is cyclic.") \
    X(377, ResponseTooLong, "Response too long.") \
    X(378, FieldbusStreaming, "Cannot configure while fieldbus is streaming positions.") \
    X(379, CableUnplugged, "Could not apply EtherNet/IP IP settings because EtherNet cable is unplugged. Settings will be applied when cable is plugged in again.") \
    X(380, SmmValidationFailed, "SMM parameter validation failed.") \
    X(487, MatrixFile, nullptr) \
    X(821, TableFileOpen, nullptr) \
    X(899, TableTooMany, nullptr) \
    X(920, TableRow, nullptr) \
    X(930, TableBiquadRow, nullptr) \
    X(950, Table2dRow, nullptr) \
    X(978, Table2dRows, nullptr)

namespace CmdStatus {
#define VRX_STATUS_NAME(code, name, text) inline constexpr EStatus name = code;
VRX_STATUS_CODES(VRX_STATUS_NAME)
#undef VRX_STATUS_NAME
}  // namespace CmdStatus

#include "EStatus.h"
