-- Benchmark state in the report-card database, after the large school is
-- loaded (bench/run): snapshots of the complement rows and the addresses,
-- and two functions that put them back, so that every run of a bulk write
-- starts from the same state.
BEGIN;

CREATE TABLE bench_pelengkap AS SELECT * FROM tabel_siswa_pelengkap;
CREATE TABLE bench_alamat AS SELECT peserta_didik_id, alamat_siswa FROM tabel_siswa;

CREATE FUNCTION bench_reset_pelengkap() RETURNS void LANGUAGE sql AS $$
    TRUNCATE tabel_siswa_pelengkap;
    INSERT INTO tabel_siswa_pelengkap SELECT * FROM bench_pelengkap;
$$;

CREATE FUNCTION bench_reset_alamat() RETURNS void LANGUAGE sql AS $$
    UPDATE tabel_siswa s SET alamat_siswa = b.alamat_siswa FROM bench_alamat b
    WHERE s.peserta_didik_id = b.peserta_didik_id AND s.alamat_siswa IS DISTINCT FROM b.alamat_siswa;
$$;

COMMIT;

VACUUM ANALYZE;
