-- Support of the service order list search.

-- The labour of each service order as the order list shows it (its text and its total
-- estimated minutes), kept by the server whenever labour rows change. The list reads one
-- row per order from here instead of aggregating the labour table at every search.
CREATE TABLE vexor_man.ordem_servico_mao_obra_resumo (
  sequencial_ordem_servico  integer PRIMARY KEY REFERENCES vexor_man.ordem_servico ON DELETE CASCADE,
  mao_obra                  varchar,   -- vexor_man_pkg_ordem_servico.concatena_mao_obra of the order
  tempo_estimado            numeric    -- sum of vexor.transforma_hora_minuto(tempo_estimado), minutes
);

-- Recomputes the summary of the given orders from their labour rows (an order without
-- labour has no summary row).
CREATE OR REPLACE FUNCTION vexor_man.atualiza_resumo_mao_obra(p_ordens integer[]) RETURNS void
LANGUAGE sql AS $$
  DELETE FROM vexor_man.ordem_servico_mao_obra_resumo r
   WHERE r.sequencial_ordem_servico IN (SELECT unnest(p_ordens));
  INSERT INTO vexor_man.ordem_servico_mao_obra_resumo (sequencial_ordem_servico, mao_obra, tempo_estimado)
  SELECT mo.sequencial_ordem_servico,
         string_agg(mo.mao_de_obra || coalesce(' ' || to_char(mo.tempo_estimado, 'HH24:MI'), ''),
                    ', ' ORDER BY mo.id_ordem_serv_mao_obra)::varchar,
         sum(vexor.transforma_hora_minuto(mo.tempo_estimado))
    FROM vexor_man.ordem_serv_mao_obra mo
    JOIN vexor_man.ordem_servico o ON o.sequencial_ordem_servico = mo.sequencial_ordem_servico
   WHERE mo.sequencial_ordem_servico IN (SELECT unnest(p_ordens))
   GROUP BY mo.sequencial_ordem_servico;
$$;

-- Once per statement with the rows it touched, so bulk changes stay cheap.
CREATE OR REPLACE FUNCTION vexor_man.resumo_mao_obra_trg() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_ordens integer[];
BEGIN
  IF TG_OP = 'INSERT' THEN
    SELECT array_agg(DISTINCT n.sequencial_ordem_servico) INTO v_ordens FROM novas n;
  ELSIF TG_OP = 'DELETE' THEN
    SELECT array_agg(DISTINCT v.sequencial_ordem_servico) INTO v_ordens FROM velhas v;
  ELSE
    SELECT array_agg(t.s) INTO v_ordens
      FROM (SELECT n.sequencial_ordem_servico s FROM novas n
            UNION SELECT v.sequencial_ordem_servico FROM velhas v) t;
  END IF;
  IF v_ordens IS NOT NULL THEN
    PERFORM vexor_man.atualiza_resumo_mao_obra(v_ordens);
  END IF;
  RETURN NULL;
END
$$;

CREATE TRIGGER resumo_mao_obra_ins AFTER INSERT ON vexor_man.ordem_serv_mao_obra
  REFERENCING NEW TABLE AS novas FOR EACH STATEMENT EXECUTE FUNCTION vexor_man.resumo_mao_obra_trg();
CREATE TRIGGER resumo_mao_obra_upd AFTER UPDATE ON vexor_man.ordem_serv_mao_obra
  REFERENCING NEW TABLE AS novas OLD TABLE AS velhas FOR EACH STATEMENT EXECUTE FUNCTION vexor_man.resumo_mao_obra_trg();
CREATE TRIGGER resumo_mao_obra_del AFTER DELETE ON vexor_man.ordem_serv_mao_obra
  REFERENCING OLD TABLE AS velhas FOR EACH STATEMENT EXECUTE FUNCTION vexor_man.resumo_mao_obra_trg();

-- Labour stored while the triggers were off (bulk loads) or before they existed.
CREATE OR REPLACE FUNCTION vexor_man.recalcula_resumo_mao_obra() RETURNS void
LANGUAGE sql AS $$
  SELECT vexor_man.atualiza_resumo_mao_obra(ARRAY(SELECT DISTINCT sequencial_ordem_servico
                                                    FROM vexor_man.ordem_serv_mao_obra))
$$;
SELECT vexor_man.recalcula_resumo_mao_obra();

-- The list filters orders by their situation (vexor_man.situacao_ordem of the row); with
-- statistics on that expression the planner knows how many orders each situation has.
CREATE STATISTICS vexor_man.ordem_servico_situacao_st
  ON (vexor_man.situacao_ordem(data_encerramento, pre_encerrado, normal_fixa, codigo_responsavel_manutencao))
  FROM vexor_man.ordem_servico;

-- An order is generated once by a preventive plan: the list joins the plans by order
-- without repeating rows.
CREATE UNIQUE INDEX preventiva_os_ordem_plano_uk
  ON vexor_man.preventiva_os (sequencial_ordem_servico, sequencial_preventiva_equipame);
