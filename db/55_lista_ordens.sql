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
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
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

------------------------------------------------------------------------------------------
-- The order list's rows, kept
------------------------------------------------------------------------------------------

-- One row of the order list as it is shown: the order's own columns, the texts of what it
-- refers to, its situation and its labour. The one definition of a list row; the search
-- reads the kept copy below.
CREATE OR REPLACE VIEW vexor_man.v_ordem_servico_lista AS
SELECT os.sequencial_ordem_servico,
       os.codigo_objeto_custo,
       substr(oc.descricao, 1, 255) AS descricao_objeto_custo,
       os.numero_ordem_servico,
       substr(os.descricao_ordem_servico, 1, 255) AS descricao_ordem_servico,
       os.codigo_funcionario,
       fun.username AS username_funcionario,
       fun.nome AS nome_funcionario,
       os.sequencial_providencia,
       pro.codigo_providencia,
       pro.descricao AS descricao_providencia,
       os.sequencial_seguranca,
       seg.codigo_seguranca,
       seg.descricao AS descricao_seguranca,
       os.sequencial_risco,
       ris.codigo_risco,
       ris.descricao AS descricao_risco,
       os.sequencial_prioridade,
       pri.codigo_prioridade,
       pri.descricao AS descricao_prioridade,
       os.sequencial_procedimento_padrao,
       pp.codigo_procedimento_padrao,
       pp.descricao AS descricao_procedimento_padrao,
       os.sequencial_tipo_manutencao,
       tm.codigo_tipo_manutencao,
       tm.descricao AS descricao_tipo_manutencao,
       os.sequencial_objeto_industria,
       CAST(oi.numero_tag AS varchar(20)) AS codigo_objeto_industria,
       oi.descricao AS descricao_objeto_industria,
       os.data_abertura,
       os.data_encerramento,
       os.propria_terceiro,
       decode(os.propria_terceiro, 'P', 'Própria', 'Terceiro') AS descricao_propria_terceiro,
       os.interno_externo,
       decode(os.interno_externo, 'I', 'Interno', 'Externo') AS descricao_interno_externo,
       os.obra,
       os.normal_fixa,
       decode(os.normal_fixa, 'N', 'Normal', 'Fixa') AS descricao_normal_fixa,
       os.obracivmec,
       substr(os.observacao, 1, 255) AS observacao,
       os.emprestimo,
       decode(os.emprestimo, 1, 'Sim', 'Não') AS descrica_emprestimo,
       os.pre_encerrado,
       os.usuario,
       os.usuario_encerra,
       os.usuario_pre_encerra,
       os.data_pre_encerramento,
       vexor_man.situacao_ordem(os.data_encerramento, os.pre_encerrado, os.normal_fixa,
                                os.codigo_responsavel_manutencao) AS situacao,
       os.codigo_empresa,
       emp.razao_social AS razao_social_empresa,
       os.codigo_responsavel_manutencao,
       os.codigo_responsavel2_manutencao,
       to_char(pp.tempo_execucao_padrao, 'HH24:MI:SS') AS hr_execucao_padrao,
       res.nome AS nome_responsavel_manutencao,
       rh.nome AS nome_responsavel2_manutencao,
       0 AS flag,
       pe.alerta,
       os.data_abertura + pe.alerta * interval '1 day' AS previsao_entrega,
       pm.tp_mov_os_manut_industrial,
       os.horario_parada_total,
       os.horario_parada_parcial,
       substr(vexor.converte_numero_em_horas(os.horario_parada_total), 1, 10) AS desc_horario_parada_total,
       substr(vexor.converte_numero_em_horas(os.horario_parada_parcial), 1, 10) AS desc_horario_parada_parcial,
       mo.mao_obra,
       mo.tempo_estimado,
       -- the labour minutes as "HH:MM" of a day (what the list has always shown)
       decode(mo.tempo_estimado, 0::numeric, '00:00',
              to_char(vexor.transforma_numero_hora(mo.tempo_estimado / 60), 'HH24:MI')) AS tempo
  FROM vexor_man.ordem_servico os
  LEFT JOIN vexor_ger.objeto_custo oc ON oc.codigo_objeto_custo = os.codigo_objeto_custo
  LEFT JOIN vexor_man.providencia_os pro ON pro.sequencial_providencia = os.sequencial_providencia
  LEFT JOIN vexor_man.seguranca_os seg ON seg.sequencial_seguranca = os.sequencial_seguranca
  LEFT JOIN vexor_man.risco_servico_os ris ON ris.sequencial_risco = os.sequencial_risco
  LEFT JOIN vexor_man.prioridade_servico_os pri ON pri.sequencial_prioridade = os.sequencial_prioridade
  LEFT JOIN vexor_man.procedimento_padrao pp ON pp.sequencial_procedimento_padrao = os.sequencial_procedimento_padrao
  LEFT JOIN vexor_man.tipo_manutencao_os tm ON tm.sequencial_tipo_manutencao = os.sequencial_tipo_manutencao
  LEFT JOIN vexor_man.objeto_industria oi ON oi.sequencial_objeto_industria = os.sequencial_objeto_industria
  LEFT JOIN vexor_rh.funcionario fun ON fun.codigo_funcionario = os.codigo_funcionario
  LEFT JOIN vexor_rh.funcionario res ON res.codigo_funcionario = os.codigo_responsavel_manutencao
  LEFT JOIN vexor_rh.funcionario rh ON rh.codigo_funcionario = os.codigo_responsavel2_manutencao
  JOIN vexor_fis.empresa emp ON emp.codigo_empresa = os.codigo_empresa
  LEFT JOIN vexor_mat.parametro_materiais pm ON pm.codigo_empresa = os.codigo_empresa
  LEFT JOIN vexor_man.preventiva_os pos ON pos.sequencial_ordem_servico = os.sequencial_ordem_servico
  LEFT JOIN vexor_man.preventiva_equipamento pe ON pe.sequencial_preventiva_equipame = pos.sequencial_preventiva_equipame
  LEFT JOIN vexor_man.ordem_servico_mao_obra_resumo mo ON mo.sequencial_ordem_servico = os.sequencial_ordem_servico;

-- The list rows, kept by the server whenever an order, its labour or anything it refers
-- to changes: the search is a scan of one table, without joins or per-row routines.
-- Same columns and types as the view.
CREATE TABLE vexor_man.ordem_servico_lista AS
  SELECT * FROM vexor_man.v_ordem_servico_lista WITH NO DATA;
ALTER TABLE vexor_man.ordem_servico_lista
  ADD PRIMARY KEY (sequencial_ordem_servico),
  ADD FOREIGN KEY (sequencial_ordem_servico) REFERENCES vexor_man.ordem_servico ON DELETE CASCADE;
-- The daily search: a few weeks of opening dates.
CREATE INDEX ordem_servico_lista_abertura_ix ON vexor_man.ordem_servico_lista (data_abertura);
-- The list is ordered by number: a search over years reads the rows in that order
-- instead of sorting them.
CREATE INDEX ordem_servico_lista_numero_ix ON vexor_man.ordem_servico_lista (numero_ordem_servico);

-- Recomputes the list rows of the given orders. Every writer of a list row holds its
-- order's row lock first, so two changes to one order's row never cross (the second
-- computes the row after the first committed). Users do not write the list rows
-- themselves (90_roles.sql): the routine runs with its owner's rights.
CREATE OR REPLACE FUNCTION vexor_man.atualiza_lista_ordens(p_ordens integer[]) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF p_ordens IS NULL OR cardinality(p_ordens) = 0 THEN
    RETURN;
  END IF;
  PERFORM 1 FROM vexor_man.ordem_servico o
    WHERE o.sequencial_ordem_servico = ANY (p_ordens)
    ORDER BY o.sequencial_ordem_servico
    FOR NO KEY UPDATE;
  DELETE FROM vexor_man.ordem_servico_lista l WHERE l.sequencial_ordem_servico = ANY (p_ordens);
  INSERT INTO vexor_man.ordem_servico_lista
  SELECT * FROM vexor_man.v_ordem_servico_lista v WHERE v.sequencial_ordem_servico = ANY (p_ordens);
END
$$;

-- Every list row again (after a load with the triggers off).
CREATE OR REPLACE FUNCTION vexor_man.recalcula_lista_ordens() RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  DELETE FROM vexor_man.ordem_servico_lista;
  INSERT INTO vexor_man.ordem_servico_lista SELECT * FROM vexor_man.v_ordem_servico_lista;
$$;

-- Statement trigger of a table the list rows depend on. TG_ARGV[0] is the query giving
-- the orders whose rows the changed rows touch, with %1$s standing for the transition
-- table (new rows, old rows or both). TG_ARGV[1], when given, is the query of an UPDATE:
-- the orders of the rows whose shown columns changed (novas joined with velhas), so an
-- update of another module's row that changes nothing the list shows touches no list row.
CREATE OR REPLACE FUNCTION vexor_man.lista_ordens_trg() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_ordens integer[];
  v_velhas integer[];
BEGIN
  IF TG_OP = 'UPDATE' AND TG_NARGS > 1 THEN
    EXECUTE TG_ARGV[1] INTO v_ordens;
  ELSIF TG_OP IN ('INSERT', 'UPDATE') THEN
    EXECUTE format(TG_ARGV[0], 'novas') INTO v_ordens;
  END IF;
  IF TG_OP = 'DELETE' OR (TG_OP = 'UPDATE' AND TG_NARGS = 1) THEN
    EXECUTE format(TG_ARGV[0], 'velhas') INTO v_velhas;
    v_ordens := ARRAY(SELECT DISTINCT unnest(coalesce(v_ordens, '{}') || coalesce(v_velhas, '{}')));
  END IF;
  PERFORM vexor_man.atualiza_lista_ordens(v_ordens);
  RETURN NULL;
END
$$;

DO $$
DECLARE
  -- table, events, orders touched by the rows of transition table %1$s
  d text[];
  e text;
  -- table, events, orders touched by the rows of transition table %1$s, and for the
  -- tables whose rows the list only names: the orders of rows whose shown columns changed
  defs text[][] := ARRAY[
    ['vexor_man.ordem_servico', 'INSERT UPDATE',
     'SELECT array_agg(t.sequencial_ordem_servico) FROM %1$s t', ''],
    ['vexor_man.ordem_servico_mao_obra_resumo', 'INSERT UPDATE DELETE',
     'SELECT array_agg(t.sequencial_ordem_servico) FROM %1$s t', ''],
    ['vexor_man.preventiva_os', 'INSERT UPDATE DELETE',
     'SELECT array_agg(DISTINCT t.sequencial_ordem_servico) FROM %1$s t', ''],
    ['vexor_man.preventiva_equipamento', 'UPDATE DELETE',
     'SELECT array_agg(DISTINCT p.sequencial_ordem_servico) FROM vexor_man.preventiva_os p JOIN %1$s t ON t.sequencial_preventiva_equipame = p.sequencial_preventiva_equipame',
     'SELECT array_agg(DISTINCT p.sequencial_ordem_servico) FROM vexor_man.preventiva_os p JOIN (SELECT n.* FROM novas n JOIN velhas v ON v.sequencial_preventiva_equipame = n.sequencial_preventiva_equipame WHERE (n.alerta) IS DISTINCT FROM (v.alerta)) t ON t.sequencial_preventiva_equipame = p.sequencial_preventiva_equipame'],
    ['vexor_mat.parametro_materiais', 'INSERT UPDATE DELETE',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.codigo_empresa IN (SELECT t.codigo_empresa FROM %1$s t)',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.codigo_empresa IN (SELECT t.codigo_empresa FROM (SELECT n.* FROM novas n JOIN velhas v ON v.codigo_empresa = n.codigo_empresa WHERE (n.tp_mov_os_manut_industrial) IS DISTINCT FROM (v.tp_mov_os_manut_industrial)) t)'],
    ['vexor_fis.empresa', 'UPDATE DELETE',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.codigo_empresa IN (SELECT t.codigo_empresa FROM %1$s t)',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.codigo_empresa IN (SELECT t.codigo_empresa FROM (SELECT n.* FROM novas n JOIN velhas v ON v.codigo_empresa = n.codigo_empresa WHERE (n.razao_social) IS DISTINCT FROM (v.razao_social)) t)'],
    ['vexor_ger.objeto_custo', 'UPDATE DELETE',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.codigo_objeto_custo IN (SELECT t.codigo_objeto_custo FROM %1$s t)',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.codigo_objeto_custo IN (SELECT t.codigo_objeto_custo FROM (SELECT n.* FROM novas n JOIN velhas v ON v.codigo_objeto_custo = n.codigo_objeto_custo WHERE (n.descricao) IS DISTINCT FROM (v.descricao)) t)'],
    ['vexor_man.providencia_os', 'UPDATE DELETE',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.sequencial_providencia IN (SELECT t.sequencial_providencia FROM %1$s t)',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.sequencial_providencia IN (SELECT t.sequencial_providencia FROM (SELECT n.* FROM novas n JOIN velhas v ON v.sequencial_providencia = n.sequencial_providencia WHERE (n.codigo_providencia, n.descricao) IS DISTINCT FROM (v.codigo_providencia, v.descricao)) t)'],
    ['vexor_man.seguranca_os', 'UPDATE DELETE',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.sequencial_seguranca IN (SELECT t.sequencial_seguranca FROM %1$s t)',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.sequencial_seguranca IN (SELECT t.sequencial_seguranca FROM (SELECT n.* FROM novas n JOIN velhas v ON v.sequencial_seguranca = n.sequencial_seguranca WHERE (n.codigo_seguranca, n.descricao) IS DISTINCT FROM (v.codigo_seguranca, v.descricao)) t)'],
    ['vexor_man.risco_servico_os', 'UPDATE DELETE',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.sequencial_risco IN (SELECT t.sequencial_risco FROM %1$s t)',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.sequencial_risco IN (SELECT t.sequencial_risco FROM (SELECT n.* FROM novas n JOIN velhas v ON v.sequencial_risco = n.sequencial_risco WHERE (n.codigo_risco, n.descricao) IS DISTINCT FROM (v.codigo_risco, v.descricao)) t)'],
    ['vexor_man.prioridade_servico_os', 'UPDATE DELETE',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.sequencial_prioridade IN (SELECT t.sequencial_prioridade FROM %1$s t)',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.sequencial_prioridade IN (SELECT t.sequencial_prioridade FROM (SELECT n.* FROM novas n JOIN velhas v ON v.sequencial_prioridade = n.sequencial_prioridade WHERE (n.codigo_prioridade, n.descricao) IS DISTINCT FROM (v.codigo_prioridade, v.descricao)) t)'],
    ['vexor_man.procedimento_padrao', 'UPDATE DELETE',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.sequencial_procedimento_padrao IN (SELECT t.sequencial_procedimento_padrao FROM %1$s t)',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.sequencial_procedimento_padrao IN (SELECT t.sequencial_procedimento_padrao FROM (SELECT n.* FROM novas n JOIN velhas v ON v.sequencial_procedimento_padrao = n.sequencial_procedimento_padrao WHERE (n.codigo_procedimento_padrao, n.descricao, n.tempo_execucao_padrao) IS DISTINCT FROM (v.codigo_procedimento_padrao, v.descricao, v.tempo_execucao_padrao)) t)'],
    ['vexor_man.tipo_manutencao_os', 'UPDATE DELETE',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.sequencial_tipo_manutencao IN (SELECT t.sequencial_tipo_manutencao FROM %1$s t)',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.sequencial_tipo_manutencao IN (SELECT t.sequencial_tipo_manutencao FROM (SELECT n.* FROM novas n JOIN velhas v ON v.sequencial_tipo_manutencao = n.sequencial_tipo_manutencao WHERE (n.codigo_tipo_manutencao, n.descricao) IS DISTINCT FROM (v.codigo_tipo_manutencao, v.descricao)) t)'],
    ['vexor_man.objeto_industria', 'UPDATE DELETE',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.sequencial_objeto_industria IN (SELECT t.sequencial_objeto_industria FROM %1$s t)',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.sequencial_objeto_industria IN (SELECT t.sequencial_objeto_industria FROM (SELECT n.* FROM novas n JOIN velhas v ON v.sequencial_objeto_industria = n.sequencial_objeto_industria WHERE (n.numero_tag, n.descricao) IS DISTINCT FROM (v.numero_tag, v.descricao)) t)'],
    ['vexor_rh.funcionario', 'UPDATE DELETE',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.codigo_funcionario IN (SELECT t.codigo_funcionario FROM %1$s t) OR o.codigo_responsavel_manutencao IN (SELECT t.codigo_funcionario FROM %1$s t) OR o.codigo_responsavel2_manutencao IN (SELECT t.codigo_funcionario FROM %1$s t)',
     'SELECT array_agg(o.sequencial_ordem_servico) FROM vexor_man.ordem_servico o WHERE o.codigo_funcionario IN (SELECT t.codigo_funcionario FROM (SELECT n.* FROM novas n JOIN velhas v ON v.codigo_funcionario = n.codigo_funcionario WHERE (n.username, n.nome) IS DISTINCT FROM (v.username, v.nome)) t) OR o.codigo_responsavel_manutencao IN (SELECT t.codigo_funcionario FROM (SELECT n.* FROM novas n JOIN velhas v ON v.codigo_funcionario = n.codigo_funcionario WHERE (n.username, n.nome) IS DISTINCT FROM (v.username, v.nome)) t) OR o.codigo_responsavel2_manutencao IN (SELECT t.codigo_funcionario FROM (SELECT n.* FROM novas n JOIN velhas v ON v.codigo_funcionario = n.codigo_funcionario WHERE (n.username, n.nome) IS DISTINCT FROM (v.username, v.nome)) t)']
  ];
BEGIN
  FOREACH d SLICE 1 IN ARRAY defs LOOP
    FOREACH e IN ARRAY string_to_array(d[2], ' ') LOOP
      EXECUTE format('CREATE TRIGGER lista_ordens_%s AFTER %s ON %s REFERENCING %s FOR EACH STATEMENT '
                     'EXECUTE FUNCTION vexor_man.lista_ordens_trg(%s)',
                     lower(e), e, d[1],
                     CASE e WHEN 'INSERT' THEN 'NEW TABLE AS novas'
                            WHEN 'UPDATE' THEN 'NEW TABLE AS novas OLD TABLE AS velhas'
                            ELSE 'OLD TABLE AS velhas' END,
                     CASE WHEN e = 'UPDATE' AND d[4] <> '' THEN format('%L, %L', d[3], d[4])
                          ELSE quote_literal(d[3]) END);
    END LOOP;
  END LOOP;
END
$$;

SELECT vexor_man.recalcula_lista_ordens();
