// The debug variables of the offered drives (one axis, EtherCAT, the STO
// pass-through card, two smart feedback adapters) through the real program:
// every variable resolves by class and member name, after the first start
// and again after a stop and a second start, when the registry has been
// emptied and refilled. A class of axis 1, of instance 1 or of the first of
// a kind carries no number; any other carries its number. The run time's
// counter and the drive core's thread watchdogs are registered before the
// core switches registration on and are therefore not in the registry.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "OfflineProcess.h"
#include "TelnetClient.h"

namespace {

struct SDebugClass
{
    const char* class_name;
    // The members, separated by single spaces.
    const char* members;
};

constexpr const char* kSafetyUartMembers =
    "m_smm_ready_debug m_smm_ready_override m_short_uart_communication m_bcc_errors m_too_short_errors "
    "m_too_long_errors m_data_comm_error m_uart_error m_overrun_error m_ignored_packets m_logging_mode";

constexpr const char* kServiceChannelMembers =
    "m_num_read m_num_write m_current_request_address m_retry_count_high_watermark m_retry_count "
    "isr_count_high_watermark thread_count_high_watermark thread_count m_request_state m_is_queue_full "
    "m_is_faulted m_max_error_retry m_requests_aborted_count m_is_request_enabled";

constexpr const char* kTemperatureSensorMembers =
    "m_temperature m_over_temperature_fault_level m_over_temperature_warning_level m_over_temperature_fault_count "
    "m_over_temperature_fault_count_max m_over_temperature_fault_count_threshold m_under_temperature_fault_count "
    "m_under_temperature_fault_count_max m_under_temperature_fault_count_threshold "
    "m_over_temp_fault_level_detected m_under_temp_fault_level_detected m_lab_test_mode";

constexpr const char* kEncoderOutputMembers =
    "enabled connector_enabled scaled_source_value m_cyclic_eeo_index";

constexpr const char* kBrakeControlMembers =
    "u8_state u8_enable u16_timer brake_type";

constexpr const char* kBackEmfFrameMembers =
    "m_estimated_back_emf_mv m_estimated_current_ma";

constexpr const char* kPushButtonMembers =
    "m_b1_state m_override_b1_state";

const std::vector<SDebugClass> kDebugVariables = {
    // Drive core and its statistics.
    {"CCore",
     "m_drive_init_debug m_4kHzExecuteTime m_4kHzExecuteTimeMax m_1kHzExecuteTime m_1kHzExecuteTimeMax "
     "m_Bkgnd1ExecuteTime m_Bkgnd1ExecuteTimeMax m_Bkgnd3ExecuteTime m_Bkgnd3ExecuteTimeMax "
     "m_ServiceThreadExecuteTime m_boot_time_ms m_HPFieldbusExecuteTime m_b_reset_timers tick "
     "m_tick_jitter_recorded m_16khz_metrics_frozen "
     "m_16kHzStartTime m_16kHzStartTimeMin m_16kHzStartTimeMax m_16khz_start_time_threshold_exceeded_count "
     "m_16khz_start_time_threshold m_16kHzExecuteTime m_16kHzExecuteTimeMin m_16kHzExecuteTimeWindowMin "
     "m_16kHzExecuteTimeWindowSize m_16kHzExecuteTimeMax m_16khz_execute_time_threshold "
     "m_16kHzExecuteTimeMaxAtTick m_16khz_execute_time_pre_loops m_16khz_execute_time_loops_0 "
     "m_16khz_execute_time_loops_1 m_16khz_execute_time_post_loops m_16khz_l1_event_monitor m_16kHzL2CacheMiss "
     "m_16kHzL2CacheMissMax m_16kHzL2CacheMissMin m_16kHzL2CacheMissAtExecuteTimeMax m_16kHzL2CacheReq "
     "m_fast_code_time"},
    {"CMemoryFileSystem", "m_mfs_ptr"},
    {"CWatchdog", "watchdog_4kHz_counter watchdog_1kHz_counter m_crash_source"},
    {"CVtnNode", "m_rx_counter m_failed_send_count m_execute_time m_show_led_on m_timeout_count"},
    {"CTelnet", "commandTimer commandState"},
    {"SDCardManager", "m_log_saving"},
    {"CRecorder",
     "m_state m_stop_type m_record_count m_points_to_record_after_trigger trigger_mask trigger_level "
     "m_trigger_data m_execute_time m_dropped_samples m_samples_in_buffer"},
    {"CRecorderThread", "m_execute_time m_period"},
    // Hardware interface and the FPGA blocks.
    {"CHwInterface",
     "m_cyclic_data_to_FPGA m_cyclic_data_from_FPGA m_1msTimer enable_cyclic_test enable_cyclic_test_auto_write "
     "cyclic_test_flags cyclic_test_sync_timer_period cyclic_test_iqcommand cyclic_test_write_value "
     "cyclic_test_read_value m_is_crashed m_simulated_hardware_bits s16_intr_iuact s16_intr_iqfb "
     "cyclic_test_commutation_offset"},
    {"CFpgaDigitalIO", "dout_states"},
    {"CFpgaFaults", "clear_warnings m_register_cache overcurrent_hard_fault_detected bus_overcurrent_hard_fault_detected"},
    {"CFpgaCurrentLoop", "m_pwmCounts m_db_ilimit"},
    {"CFpgaSynchTimer",
     "m_pll_mode m_override_cycles_until_fault m_override_fault m_override_warn m_cycle_offset m_num_mts_in_fb"},
    {"CFpgaSafetyUart", kSafetyUartMembers},
    {"CFpgaSafetyUart2", kSafetyUartMembers},
    {"RMMServiceChannel", kServiceChannelMembers},
    {"EMMServiceChannel", kServiceChannelMembers},
    {"CSmartFeedbackAdapter", "m_faults m_initialized m_download_on_init"},
    {"CSmmSimulation",
     "sout_states m_brake1_current m_brake2_current m_operation_time monitor_1 axis_1_states_1 axis_2_states_1 "
     "m_user_safety_state safe_crc safe_crc_id"},
    // Axis 1 and its parts.
    {"CMotionProtection", "m_motion_protection"},
    {"CAxis",
     "InjectFaultSubsystem InjectFaultNumber m_motion_dissources m_disable_before_enable m_b_allow_cmds "
     "m_u32_emrg_time_limit special_mode m_u16_disable_sources DisDrvImm m_previous_4khz_is_enabled "
     "m_s64_4kHz_modulo_position m_u32_emrg_counter m_disable_timeout_started m_fast_fault_detected "
     "raw_position_feedback pl_pre_cmd home_offset user_offset m_limit_switch_stop_running "
     "m_controlled_stop_decel_actual m_fault_bits m_warning_bits m_controlled_stop_stay_enabled_count "
     "m_controlled_stop_then_disable_count m_controlled_stop_with_reenable_count m_controlled_stop_type "
     "m_u8_active_disable_state m_mode_control_current_mode m_state m_mode"},
    {"CCommandState", "u16_CurrOpCmd m_state"},
    {"CBrake", "faults"},
    {"CBrakeControl", kBrakeControlMembers},
    {"CBrakeControl12", kBrakeControlMembers},
    {"CElectronicGearing", "m_reset add_position m_signal"},
    {"CMotionTask",
     "curr_task_number curr_target_position curr_target_velocity curr_control_word motion_task_start traj_status "
     "traj_gen_traj_status mt_active trig_following_mt stop_active debug_inpos_flag"},
    {"CMotion",
     "trajectory pspeed trjstat m_s64_fb_pos_cmd m_fieldbus_vel_cmd m_u32_64bit_interpol_counter accel "
     "m_s64_an_pos_cmd signVel signAcc actPosition m_u8_mod_pos_dir m_s64_modulo_range faults FbModuloRange "
     "motion_type"},
    {"CTrajGenerator", "m_traj_position_cmd m_mt_exception_case"},
    {"CInterpolation",
     "m_u16_interpolation_method m_s64_prv_pos_cmd m_s32_prv_vel_cmd m_s64_current_pos_cmd m_s32_current_vel_cmd "
     "acc pvt_current_acc jerk m_u32_timebase64 m_new_command prv_pos"},
    {"CHoming", "s64_dif_pos s64_dif_neg status m_position_command m_signal_exec"},
    {"CWakeAndShake",
     "moveThreshold samplesToHold startPhase volatilePhase reductionFactor reductionPoints startPosition "
     "totalMovement mode2DFT00 mode2DFT01 mode2DFT02 mode2DFT03 mode2DFT04 mode2DFT05 mode2DFT06 mode2DFT07 "
     "mode2DFT08 mode2DFT09 mode2DFT10 mode2DFT11 mode2DFT12 mode2DFT13 mode2DFT14 mode2DFT15 mode2DFT16 "
     "mode2DFT17 ws_state ws_substate ws_phase ws_electricalAngle ws_currentPosition ws_coarse ws_id ws_iq_cmd "
     "ws_iq_act ws_over ws_start ws_rt_timer ws_imax ws_u_curr ws_v_curr ValidationCurrent ValidationDelta "
     "ActiveChecks CheckMult enableValidation validateIpeak currentIvalidate fault_bits"},
    {"CServiceMotion", "m_exec_sm_velocity m_command_value m_service_motion_type m_signal"},
    // Control loops and motor control of axis 1.
    {"CControl",
     "m_s64_positionMinimum m_s64_positionMaximum m_s64_velocityMinimum m_s64_velocityMaximum "
     "m_s64_velocityMinimum4Khz m_s64_velocityMaximum4khz m_u64_accelMinimum m_u64_accelMaximum dbl_accelMaximum "
     "bodeIAMP tComWin vComThresh specialMode rampState vcmdff velfb overspeed_velocity overspeed_mode pcmd pact "
     "fbus_velocity_command position_latch position_requested m_limit_direction vcmd vact ms16icmd "
     "vcmd_intermediate ComFailedTimer ComCurrent ComVelocity ComAcceleration PosAfterDrvEn m_s64_pos_err_nom "
     "m_s32_vel_delta m_limit_switch_state m_hold_latched_position m_prelimits_current_or_velocity "
     "m_local_current_cmd m_user_current_command m_wake_and_shake_current_command m_user_velocity_command "
     "m_s16_current_limit_pos m_s16_current_limit_neg m_s16_combined_current_limit_pos "
     "m_s16_combined_current_limit_neg smm_command"},
    {"Loops", "pl_kithresh"},
    {"CVelFeedbackGenerator",
     "m_s32_pos_derivative 10hz_filter velocity_zero autofilter_a1 autofilter_b0 autofilter_velocity "
     "m_b_zero_vel_reached m_u32_standstill_counter m_u32_copy_of_standstil_16khz_counts m_raw_acceleration "
     "m_filtered_acceleration m_acceleration_threshold"},
    {"CBodePlot",
     "prb_gen prb_mask bode_vel bode_cur bode_feature sine cosine theta sinetheta freq velIntegral posIntegral "
     "velTest gap gapcounter bodetimer bodetimerdefault settleVSum settleISum settleUp settleDown settleVLimit "
     "settleVThreshold settleILimit settleIThreshold fault mode"},
    {"CCurrentRegulator",
     "m_s16_current_id_cmd_val m_s16_current_iq_cmd_val m_s16_pos_iq_lim_eff m_s16_neg_iq_lim_eff "
     "m_s16_copy_of_max_pos_id_current m_s16_copy_of_max_neg_id_current m_freq_command_vf m_s16_iq_vector_limit "
     "m_DrvDir m_motor_peak_current iu_offset iv_offset"},
    {"CCurrentFeedback", "iu_offset iv_offset iu_offset_adjusted iv_offset_adjusted disable_offset_null"},
    {"CCommutation", "enable_fw_commutation"},
    {"CDriveFoldback", "m_i_peak m_i_continuous m_i_fold m_i_fold_unclamped m_i_sat m_min_recovery_time m_integrator"},
    {"CMotorFoldback", "m_i_peak m_i_continuous m_i_fold m_lpf_out m_i_low_squared m_i_high_squared"},
    {"CFieldWeakening",
     "m_feature_enable m_field_weakening_loop_bandwidth m_motor_id_min m_motor_id_max m_ld m_lambda_m "
     "m_vac_nominal m_vq_margin m_vbus_margin m_is_max m_iq_cmd m_id_cmd m_iq_cmd_filtered m_id_ff_biq_filtered "
     "m_id_ff_win_filtered m_vq_fb m_vd_fb m_vq_fb_filtered m_vd_fb_filtered m_vbus_fb m_vq_lim m_vq_error "
     "m_integrator_min m_integrator_max m_integrator_gain m_integrator"},
    {"CPwmFrequencyControl", "m_electrical_position pwm_limiting_on_temperature pwm_limiting_off_temperature"},
    {"CMotorPhaseLoss",
     "vq vd vqd_sq velocity back_emf_const vbus vqd_sq_filtered velocity_filtered vbus_filtered back_emf_vrms_ll "
     "back_emf_thresh_vrms_ll vqd_sq_thresh ms_cnt"},
    {"CMotorControlManager", "active_motor_control_type"},
    {"CMotorControlInteriorPM", "k1_fix k1_shift k2_fix k2_shift iq_cmd id_cmd"},
    {"CMotorControlInductionClosedLoop",
     "m_s16_PT1DelayedId m_s16_slip_factor m_s32_slip_speed m_u32_slip_angle m_id_threshold_high "
     "m_b_is_rotor_flux_ready"},
    {"FrameAlpha", kBackEmfFrameMembers},
    {"FrameBeta", kBackEmfFrameMembers},
    {"Observer",
     "m_state m_est_commutation_angle_short_ticks m_est_commutation_angle_with_phase_lead_ticks "
     "m_est_elec_vel_ticks m_est_elec_vel_sinc_delta_ticks m_est_elec_vel_phase_lead_filt_ticks"},
    {"AdaptivePLL",
     "m_omega_sign_indicator m_est_vel_elec_ticks m_est_vel_elec_ticks_filter1 m_est_vel_elec_ticks_filter2 "
     "m_est_vel_mech_ticks m_est_commutation_angle_short_ticks m_proportional_term_filter "
     "m_proportional_term_fault_thresh m_fault_timer_ticks m_fault_timer_max_ticks"},
    {"CCoggingCompensationFast", "m_sampling m_finished m_axis_position"},
    {"CPositionFeedback",
     "initializationTimer memoryChecksum m_fault_cache_register fpga_init_position fpga_cyclic_position "
     "hall_window_allowed_error hall_state_isr hall_mappings_isr feedback_identification_state "
     "identified_feedback_type"},
    {"CMotorTemp", "m_u32_mtemp"},
    // The encoder outputs of the two adapters' connectors.
    {"EEO3", kEncoderOutputMembers},
    {"EEO4", kEncoderOutputMembers},
    // Front panel and supervision.
    {"CPushButton", kPushButtonMembers},
    {"CPushButton2", kPushButtonMembers},
    {"CFanControl", "m_fan_pwm_duty_cycle disable_fan_test_mode invert_fan_pwm location"},
    {"CSupervision", "m_fault_bits"},
    {"CRegenControl",
     "m_u16_resistor_resistance m_u32_resistor_heat_up_time m_u32_ext_resistor_heat_up_time "
     "m_u16_ext_resistor_resistance m_u16_ext_watt_fault_level m_u16_duty_cycle m_s16_dc_bus_voltage "
     "m_u16_max_duty_cycle m_u32_lowpass_alpha_gain m_u32_lowpass_beta_gain m_u16_watt_fault_level "
     "m_u16_watt_warning_level m_u16_75W_percent_fault_level m_u16_watt_full_fan_speed_level m_u64_power "
     "m_u64_old_filtered_power m_u64_filtered_power m_u16_low_threshold m_u16_high_threshold "
     "m_u16_duty_cycle_a_coefficient m_s32_duty_cycle_b_coefficient"},
    {"CInRush",
     "m_u16_last_average m_b_inrush_relay_state hw_relay_status m_allow_regen m_u8_settled_counter m_u8_count1 "
     "m_force_relay_open"},
    {"CSupplyMonitor",
     "m_fpga_iir_lpf_data m_fpga_counter_data m_fpga_supply_state m_phase_loss_reg m_phase_loss_detected "
     "m_phase_loss_debounce_count m_max_phase_loss_debounce_count m_phase_loss_debounced m_power_loss_detected "
     "m_power_loss_debounce_count m_max_power_loss_debounce_count m_power_loss_debounced m_force_phase_loss "
     "m_force_power_loss m_min_phase_loss_ac_nominal m_min_power_loss_ac_nominal"},
    {"CBusCapacitorOverload", "c_dv_dt_q10"},
    // The control board's sensor (location 0) and power stage 1's (location 1).
    {"CTemperatureSensor0", kTemperatureSensorMembers},
    {"CTemperatureSensor", kTemperatureSensorMembers},
    {"CTemperatureSensorManager",
     "m_simultaneous_over_under_temp m_temperature_sensor_control_max m_temperature_sensor_power1_max "
     "m_temperature_sensor_power2_max"},
    // Network services and the EtherCAT fieldbus with its CANopen stack.
    {"CLldp", "send_interval_seconds ttl_factor"},
    {"CModbus", "m_execute_time"},
    {"CEtherCAT",
     "m_cycle_time m_cycle_time_counter "
     "m_counter_mailbox_requests_processed m_counter_coe_requests_processed m_counter_foe_requests_processed "
     "m_counter_eoe_requests_processed m_processing_sdo "
     "m_controller_4kHz_timer_min m_controller_4kHz_timer_max m_controller_4kHz_timer_count "
     "m_controller_4kHz_timer_time_delta m_controller_4kHz_timer_start_time m_controller_4kHz_timer_start_time_delta "
     "m_al_control m_al_status m_al_status_code m_canstack_processing_can_sdo "
     "m_fbus_cycles_for_pll_to_lock m_eeprom_emulation_counter m_irq_counter m_pdo_dma_error m_test_mode "
     "m_cycle_index m_tx_cycle_index m_tx_pdo_buffer m_rx_pdo_buffer m_dc_activation_shift "
     "m_irq_timer_min m_irq_timer_max m_irq_timer_count m_irq_timer_time_delta m_irq_timer_start_time "
     "m_irq_timer_start_time_delta m_rx_pdo_timer_min m_rx_pdo_timer_max m_rx_pdo_timer_count "
     "m_rx_pdo_timer_time_delta m_rx_pdo_timer_start_time m_rx_pdo_timer_start_time_delta m_tx_pdo_timer_min "
     "m_tx_pdo_timer_max m_tx_pdo_timer_count m_tx_pdo_timer_time_delta m_tx_pdo_timer_start_time "
     "m_tx_pdo_timer_start_time_delta m_rx_pdo_copy_fpga_timer_min m_rx_pdo_copy_fpga_timer_max "
     "m_rx_pdo_copy_fpga_timer_count m_rx_pdo_copy_fpga_timer_time_delta m_rx_pdo_copy_fpga_timer_start_time "
     "m_rx_pdo_copy_fpga_timer_start_time_delta m_tx_pdo_copy_fpga_timer_min m_tx_pdo_copy_fpga_timer_max "
     "m_tx_pdo_copy_fpga_timer_count m_tx_pdo_copy_fpga_timer_time_delta m_tx_pdo_copy_fpga_timer_start_time "
     "m_tx_pdo_copy_fpga_timer_start_time_delta m_finish_rx_timer_min m_finish_rx_timer_max "
     "m_finish_rx_timer_count m_finish_rx_timer_time_delta m_finish_rx_timer_start_time "
     "m_finish_rx_timer_start_time_delta "
     "m_u32_ascii_runtime m_ascii_cmdsdo_starttime m_ascii_cmdsdo_processtime m_drive_processing_ascii_sdo "
     "m_ascii_sdo_response_timeout_ms "
     "m_comm_type m_cycle_time_counter_4kHz m_cycle_time_ticks_4kHz m_sync_missing m_check_sync "
     "m_portlib_init_ret_code m_internal_missed_event_counter m_internal_shift_too_short_counter "
     "m_synchronisation_event_happened m_4kHz_fieldbus_cycle_counter"},
    {"CFSoE", "m_enable_sw_simulation m_received_frame_with_bad_frame_type m_received_frame_with_bad_frame_length"},
    {"CPositionModeScaling",
     "m_scale_factor_position m_scale_factor_speed m_scale_factor_acceleration m_scale_factor_acceleration_16kHz"},
};

std::vector<std::string> SplitMembers(const char* members)
{
    std::vector<std::string> names;
    std::istringstream words(members);
    for (std::string word; words >> word;) {
        names.push_back(word);
    }
    return names;
}

// DRV.MEMADDR takes address texts of up to 49 characters and answers the
// bare prompt; a longer name is read in one line with DRV.MEM, which answers
// the value.
constexpr std::size_t kMemAddrTextLimit = 50;

void ExpectEveryVariableResolves(std::uint16_t port)
{
    TelnetClient client;
    ASSERT_TRUE(client.Connect(port));
    for (const SDebugClass& entry : kDebugVariables) {
        for (const std::string& member : SplitMembers(entry.members)) {
            const std::string text = std::string(entry.class_name) + "." + member;
            if (text.size() < kMemAddrTextLimit) {
                EXPECT_EQ(client.Ask("DRV.MEMADDR " + text, std::chrono::seconds(10)), "") << text;
            } else {
                const std::string reply = client.Ask("DRV.MEM " + text, std::chrono::seconds(10));
                EXPECT_TRUE(!reply.empty() && reply.find("Error") == std::string::npos) << text << ": " << reply;
            }
        }
    }
}

TEST(DebugVariablesProgramTest, EveryVariableResolvesAfterAStartAndAfterASecondStart)
{
    OfflineProcess program;
    program.ReadUntil("==>");
    const std::uint16_t port = TelnetClient::FindFreePort();
    program.Command("port=" + std::to_string(port));
    for (const char* start : {"first start", "second start"}) {
        SCOPED_TRACE(start);
        ASSERT_EQ(program.Command("start"), "");
        ExpectEveryVariableResolves(port);
        ASSERT_EQ(program.Command("stop"), "");
    }
    EXPECT_EQ(program.Command("exit"), "bye\n");
    EXPECT_EQ(program.Wait(), 0);
}

}  // namespace
